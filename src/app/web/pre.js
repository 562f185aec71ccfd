// Runs before the game's main: the save folder on the browser's storage, and the command line from
// the page's address (?args=--seed%201 gives "--seed 1"; tests use it).
Module.arguments = Module.arguments || [];
(function() {
  var params = new URLSearchParams(typeof location !== 'undefined' ? location.search : '');
  var args = params.get('args');
  if (args) Module.arguments = args.split(' ').filter(function(a) { return a.length; });
})();

// SDL's pref path in the browser is below /libsdl: mounted on IndexedDB and read back before main.
Module.preRun = Module.preRun || [];
Module.preRun.push(function() {
  FS.mkdir('/libsdl');
  FS.mount(IDBFS, {}, '/libsdl');
  addRunDependency('brawlbox-save');
  FS.syncfs(true, function(err) {
    if (err) console.warn('brawlbox: the saved record could not be read: ' + err);
    removeRunDependency('brawlbox-save');
  });
});

// The game calls this after every write: one sync at a time, one more after it when writes came
// in meanwhile. Module.brawlboxSynced counts finished syncs (tests wait on it).
Module.brawlboxSynced = 0;
(function() {
  var syncing = false, again = false;
  function sync() {
    if (syncing) { again = true; return; }
    syncing = true;
    FS.syncfs(false, function(err) {
      syncing = false;
      if (err) console.warn('brawlbox: the record could not be saved: ' + err);
      else Module.brawlboxSynced++;
      if (again) { again = false; sync(); }
    });
  }
  Module.brawlboxPersist = sync;
  // Phones end hidden pages without notice: save when the page is hidden or left.
  if (typeof window !== 'undefined') {
    window.addEventListener('pagehide', sync);
    document.addEventListener('visibilitychange', function() {
      if (document.visibilityState === 'hidden') sync();
    });
  }
})();
