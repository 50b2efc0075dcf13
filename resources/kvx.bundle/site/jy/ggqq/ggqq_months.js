// The contract months follow the quote server's date: each underlying's nearest months and
// their expiry days come from it (function 20411: "month code|yyyymmdd|days" per month).
(function(){
  function day(e){return e.substr(0,4)+'年'+parseInt(e.substr(4,2),10)+'月'+parseInt(e.substr(6,2),10)+'日';}
  function fill(sec){
    kvxFetch('/reqxml?Action=20411&StockCode='+encodeURIComponent(sec.getAttribute('data-code')),{credentials:'same-origin'})
      .then(function(r){return r.json();}).then(function(d){
        var rows=(d&&d.GRID0)||[];
        for(var k=0;k<2&&k<rows.length;++k){
          var c=String(rows[k]).split('|');
          if(c.length<2||c[0].length<4||c[1].length!==8) continue;
          var m=parseInt(c[0].substr(2,2),10)+'月';
          // A contract's code carries the last digit of its month: the row's code follows it.
          var digit=String(parseInt(c[0].substr(2,2),10)%10);
          sec.querySelectorAll('.m'+(k+1)).forEach(function(x){
            x.textContent=m;
            var row=x.closest('tr'),cell=row&&row.querySelector('td');
            if(cell&&/^\d{8}$/.test(cell.textContent)) cell.textContent=cell.textContent.substr(0,5)+digit+cell.textContent.substr(6);
          });
          sec.querySelectorAll('.d'+(k+1)).forEach(function(x){x.textContent=day(c[1]);});
        }
      }).catch(function(){});
  }
  if(window.kvxFetch) document.querySelectorAll('section[data-code]').forEach(fill);
})();
