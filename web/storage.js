// The browser's side of the preference store (engine/PreferenceStore.cpp), linked into the game: the page's
// profile folder lives in memory, is read back from IndexedDB before the game starts (web/page/start.js asks
// for that), and after every save is copied there whole, in one transaction begun inside the save itself.
//
// Every way the storage can refuse (a full quota, an aborted transaction, a connection the browser closed, an
// upgrade blocked by another tab, no answer at all) ends that copy as a failed save, reported to the game
// through chompchain_profile_copied; nothing waits behind a copy, so the next save always tries again. A
// connection the browser closed (the site's data cleared) is opened anew, which makes the store again.
//
// The records are those the game's earlier builds wrote (path → { timestamp, mode, contents }), so a profile
// saved by one of them is read as it was.
mergeInto(LibraryManager.library, {
  $ProfileCopy__deps: ["$FS"],
  $ProfileCopy__postset: "Module.chompchainProfile = ProfileCopy; ProfileCopy.watchPage();",
  $ProfileCopy: {
    FOLDER: "/profile",
    STORE: "FILE_DATA",
    VERSION: 21,
    // A copy the storage has not answered by then is a failed save; a phone's storage answers in milliseconds.
    ANSWER_MS: 8000,
    db: null,
    waiting: null,  // callbacks for a connection being opened
    asked: 0,       // copies asked for, and the newest one kept
    kept: 0,
    running: 0,
    failures: 0,
    persistAsked: false,

    describe: (error) => (error && error.name ? error.name + ": " + error.message : String(error)),

    forget: (db) => {
      if (ProfileCopy.db !== db) return;
      ProfileCopy.db = null;
      try { db.close(); } catch (e) { /* closed already */ }
    },

    // done(error, db), once.
    connect: (done) => {
      if (ProfileCopy.db) return done(null, ProfileCopy.db);
      if (ProfileCopy.waiting) return ProfileCopy.waiting.push(done);
      const waiting = ProfileCopy.waiting = [done];
      const answer = (error, db) => {
        clearTimeout(timer);
        if (ProfileCopy.waiting === waiting) ProfileCopy.waiting = null;
        for (const callback of waiting.splice(0)) callback(error, db);
      };
      const timer = setTimeout(() => answer(new Error("the browser's storage did not open within " +
                                                      ProfileCopy.ANSWER_MS / 1000 + " s")), ProfileCopy.ANSWER_MS);
      let request;
      try {
        if (typeof indexedDB === "undefined") throw new Error("this browser has no IndexedDB");
        request = indexedDB.open(ProfileCopy.FOLDER, ProfileCopy.VERSION);
      } catch (error) {
        return answer(error);
      }
      request.onupgradeneeded = () => {
        const db = request.result;
        const store = db.objectStoreNames.contains(ProfileCopy.STORE)
                          ? request.transaction.objectStore(ProfileCopy.STORE)
                          : db.createObjectStore(ProfileCopy.STORE);
        if (!store.indexNames.contains("timestamp")) store.createIndex("timestamp", "timestamp", { unique: false });
      };
      request.onsuccess = () => {
        const db = request.result;
        // The browser closes it when the site's data is cleared; another tab's newer build asks for it.
        db.onclose = () => ProfileCopy.forget(db);
        db.onversionchange = () => ProfileCopy.forget(db);
        if (ProfileCopy.waiting !== waiting) {
          // Answered as blocked before: kept for the next save.
          if (!ProfileCopy.db) ProfileCopy.db = db;
          else db.close();
          return;
        }
        ProfileCopy.db = db;
        answer(null, db);
      };
      request.onerror = (event) => {
        event.preventDefault();
        answer(request.error || new Error("the storage could not be opened"));
      };
      // Another tab holds an older version open: this save fails now; the opening goes on for the next.
      request.onblocked = () => answer(new Error("the storage is held by the game open in another tab"));
    },

    // Reads the stored folder into the page's file system; done(error) once.
    load: (done) => {
      FS.mkdirTree(ProfileCopy.FOLDER);
      ProfileCopy.connect((error, db) => {
        if (error) return done(error);
        let transaction;
        try {
          transaction = db.transaction([ProfileCopy.STORE], "readonly");
        } catch (e) {
          ProfileCopy.forget(db);
          return done(e);
        }
        const records = [];
        const request = transaction.objectStore(ProfileCopy.STORE).openCursor();
        request.onsuccess = () => {
          const cursor = request.result;
          if (!cursor) return;
          records.push({ path: String(cursor.key), record: cursor.value });
          cursor.continue();
        };
        transaction.onabort = () => done(transaction.error || new Error("the read was abandoned"));
        transaction.oncomplete = () => {
          try {
            // Folders before the files in them.
            records.sort((a, b) => (a.path < b.path ? -1 : 1));
            for (const entry of records) {
              const path = entry.path;
              const record = entry.record;
              if (!path.startsWith(ProfileCopy.FOLDER + "/") || !record) continue;
              if (FS.isDir(record.mode)) FS.mkdirTree(path);
              else if (record.contents) FS.writeFile(path, new Uint8Array(record.contents));
            }
            done(null);
          } catch (e) {
            done(e);
          }
        };
      });
    },

    // The folder's files as they are now, each a copy of its own.
    snapshot: () => {
      const records = [];
      const walk = (folder) => {
        for (const name of FS.readdir(folder)) {
          if (name === "." || name === "..") continue;
          const path = folder + "/" + name;
          const stat = FS.stat(path);
          if (FS.isDir(stat.mode)) {
            records.push({ path, record: { timestamp: stat.mtime, mode: stat.mode } });
            walk(path);
          } else if (FS.isFile(stat.mode)) {
            records.push({ path, record: { timestamp: stat.mtime, mode: stat.mode, contents: FS.readFile(path) } });
          }
        }
      };
      walk(ProfileCopy.FOLDER);
      return records;
    },

    save: () => {
      const number = ++ProfileCopy.asked;
      ProfileCopy.askToPersist();
      let records;
      try {
        records = ProfileCopy.snapshot();
      } catch (error) {
        return ProfileCopy.settle(number, error);
      }
      ++ProfileCopy.running;
      ProfileCopy.connect((error, db) => {
        if (error) return ProfileCopy.settle(number, error);
        ProfileCopy.write(db, records, number, false);
      });
    },

    write: (db, records, number, reopened) => {
      let transaction;
      try {
        transaction = db.transaction([ProfileCopy.STORE], "readwrite");
        const store = transaction.objectStore(ProfileCopy.STORE);
        // Exactly the folder: whatever the store held before goes.
        store.clear();
        for (const entry of records) store.put(entry.record, entry.path);
      } catch (error) {
        // A connection the browser closed ("The database connection is closing"): once more on a new one.
        ProfileCopy.forget(db);
        if (!reopened && error && error.name === "InvalidStateError") {
          return ProfileCopy.connect((again, fresh) => (again ? ProfileCopy.settle(number, again)
                                                              : ProfileCopy.write(fresh, records, number, true)));
        }
        return ProfileCopy.settle(number, error);
      }
      let ended = false;
      const end = (error) => {
        if (ended) return;
        ended = true;
        clearTimeout(timer);
        ProfileCopy.settle(number, error);
      };
      const timer = setTimeout(() => {
        end(new Error("the browser's storage did not answer within " + ProfileCopy.ANSWER_MS / 1000 + " s"));
        try { transaction.abort(); } catch (e) { /* over already */ }
      }, ProfileCopy.ANSWER_MS);
      transaction.oncomplete = () => end(null);
      // A full quota aborts the transaction at its commit, with no request's error before it.
      transaction.onabort = () => end(transaction.error || new Error("the copy was abandoned"));
      // The page may be closing: the commit starts now rather than after this task.
      if (transaction.commit) transaction.commit();
    },

    settle: (number, error) => {
      if (ProfileCopy.running > 0) --ProfileCopy.running;
      // A refusal that a newer copy already made good says nothing of the profile now.
      if (error && number < ProfileCopy.kept) return;
      if (error) {
        ++ProfileCopy.failures;
        console.warn("The profile could not be saved in the browser: " + ProfileCopy.describe(error));
      } else {
        ProfileCopy.kept = Math.max(ProfileCopy.kept, number);
        Module.chompchainProfileSyncs = (Module.chompchainProfileSyncs || 0) + 1;
      }
      // In a task of its own: the storage may answer from inside the save that asked, and the game hears of
      // a save's fate between frames only.
      const kept = error ? 0 : 1;
      setTimeout(() => _chompchain_profile_copied(kept), 0);
    },

    // True while a save's copy is refused or still on its way.
    unsynced: () => ProfileCopy.kept < ProfileCopy.asked,

    // A page being hidden may never run again: a change not yet in the storage is copied now.
    copyBeforeLeaving: () => {
      if (ProfileCopy.unsynced() && ProfileCopy.running === 0) ProfileCopy.save();
    },

    watchPage: () => {
      if (typeof document === "undefined") return;
      document.addEventListener("visibilitychange", () => {
        if (document.visibilityState === "hidden") ProfileCopy.copyBeforeLeaving();
      });
      window.addEventListener("pagehide", ProfileCopy.copyBeforeLeaving);
    },

    // Once, at the first save: a browser short of room may otherwise clear the saves of a site.
    askToPersist: () => {
      if (ProfileCopy.persistAsked) return;
      ProfileCopy.persistAsked = true;
      if (!navigator.storage || !navigator.storage.persist) {
        console.log("Persistent storage: this browser cannot be asked for it.");
        return;
      }
      navigator.storage.persist()
        .then((granted) => console.log(granted ? "Persistent storage: granted; the browser keeps the saves."
                                               : "Persistent storage: not granted; the browser may clear the saves when short of room."))
        .catch((error) => console.log("Persistent storage: the question failed: " + ProfileCopy.describe(error)));
    },
  },

  chompchain_profile_saved__deps: ["$ProfileCopy"],
  chompchain_profile_saved: function () {
    ProfileCopy.save();
  },
});
