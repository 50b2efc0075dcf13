// Runs only when the enciphered, compressed script was deciphered and inflated; asks a
// route of its own origin and shows whether the gate let it through.
document.getElementById('state').textContent = 'script ran';
var x = new XMLHttpRequest();
x.open('GET', '/reqlocal?kvxgate=1', false);
x.send();
document.getElementById('route').textContent = 'route ' + x.status;
