document.getElementById('state').textContent = 'script ran';
