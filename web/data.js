// The page's persistent data folder: IndexedDB behind /data, read in before
// main runs (so the first scene sees the saved best score, preferences and
// key-value store) and written back after each save.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  ENV['XDG_DATA_HOME'] = '/data';
  FS.mkdir('/data');
  FS.mount(IDBFS, {}, '/data');
  addRunDependency('zarnock-data');
  FS.syncfs(true, function (err) {
    if (err) console.warn('Zarnock: saved data could not be read (' + err + '); starting fresh');
    removeRunDependency('zarnock-data');
  });
});

(function () {
  var syncing = false;
  var again = false;
  // One write-back at a time; a save during one queues one more.
  Module['zarnockDataSaved'] = function () { return !syncing && !again; };
  Module['zarnockSyncData'] = function () {
    if (syncing) {
      again = true;
      return;
    }
    syncing = true;
    FS.syncfs(false, function (err) {
      syncing = false;
      if (err) console.warn('Zarnock: saving to the browser failed (' + err + ')');
      if (again) {
        again = false;
        Module['zarnockSyncData']();
      }
    });
  };
})();
