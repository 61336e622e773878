// The page's persistent data folder: IndexedDB behind Emscripten's IDBFS, mounted at /data
// before the game starts and given to it as $VANTORRA_DATA_DIR. The object save files, which the
// game writes into its installed data folder (/assets/Saves/), are kept the same way.
//
// The game saves a file by writing a temporary file and renaming it over the old one, deletes a
// level by unlinking it, and closes what it wrote: every such change to the folder starts a copy
// of the folder's changes to IndexedDB when the current piece of the game's work (a frame, a
// callback) has finished, so a tab closed after a save finds the save on its next visit. One
// copy runs at a time; changes made while it runs are copied right after it. Leaving the page
// (hidden or closed) copies once more, for the log.
var vantorraStorage = {
  folder: '/data',
  folders: ['/data', '/assets/Saves'],
  ready: false,
  syncing: false,
  again: false,
  queued: false,
  syncs: 0,

  inFolder: function (path) {
    if (typeof path !== 'string') return false;
    return vantorraStorage.folders.some(function (folder) {
      return path === folder || path.indexOf(folder + '/') === 0;
    });
  },

  changed: function () {
    if (!vantorraStorage.ready || vantorraStorage.queued) return;
    vantorraStorage.queued = true;
    Promise.resolve().then(function () {
      vantorraStorage.queued = false;
      vantorraStorage.sync();
    });
  },

  sync: function () {
    if (vantorraStorage.syncing) {
      vantorraStorage.again = true;
      return;
    }
    vantorraStorage.syncing = true;
    FS.syncfs(false, function (error) {
      vantorraStorage.syncing = false;
      vantorraStorage.syncs++;
      if (error) console.error('Vantorra: the data folder could not be stored in IndexedDB: ' + error);
      if (vantorraStorage.again) {
        vantorraStorage.again = false;
        vantorraStorage.sync();
      }
    });
  },

  // Wraps one FS operation so that a change inside the data folder is stored.
  watch: function (name, pathOf) {
    var original = FS[name];
    FS[name] = function () {
      var result = original.apply(this, arguments);
      if (vantorraStorage.inFolder(pathOf.apply(null, arguments))) vantorraStorage.changed();
      return result;
    };
  },

  mount: function () {
    vantorraStorage.folders.forEach(function (folder) {
      FS.mkdirTree(folder);
      FS.mount(IDBFS, {}, folder);
    });
    vantorraStorage.watch('rename', function (from, to) { return vantorraStorage.inFolder(from) ? from : to; });
    vantorraStorage.watch('unlink', function (path) { return path; });
    vantorraStorage.watch('rmdir', function (path) { return path; });
    vantorraStorage.watch('close', function (stream) {
      // Only a stream opened for writing changes the folder (O_WRONLY or O_RDWR).
      return stream && (stream.flags & 3) !== 0 ? stream.path : '';
    });
    addRunDependency('vantorra-data');
    FS.syncfs(true, function (error) {
      if (error) console.error('Vantorra: the stored data folder could not be read: ' + error);
      vantorraStorage.ready = true;
      removeRunDependency('vantorra-data');
    });
    var leave = function () { if (vantorraStorage.ready) vantorraStorage.sync(); };
    addEventListener('pagehide', leave);
    document.addEventListener('visibilitychange', function () {
      if (document.visibilityState === 'hidden') leave();
    });
  },
};

Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  ENV['VANTORRA_DATA_DIR'] = vantorraStorage.folder;
  // The page's server passes /content/ of the page's own origin on to the content service.
  ENV['VANTORRA_CONTENT_URL'] = location.origin + '/content';
  vantorraStorage.mount();
});
Module['vantorraStorage'] = vantorraStorage;
