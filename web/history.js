// The phone's back gesture in the page (engine/Window.cpp): the page keeps a history entry of its own on top
// of the game's, so a back gesture stays on the page and reaches the game as its back key; the entry is put
// back at once for the next one. Leaving is the game's to decide (its "Quit?", or a second back there).
mergeInto(LibraryManager.library, {
  chompchain_keep_back_in_page: function () {
    if (Module.chompchainBackKept) return;
    Module.chompchainBackKept = true;
    const entry = { chompchain: "back" };
    history.pushState(entry, "");
    addEventListener("popstate", function () {
      if (Module.chompchainLeaving) return;
      history.pushState(entry, "");
      Module._chompchain_back_gesture();
    });
  },
  chompchain_leave_page: function () {
    // Past the kept entry and the game's own, to the page before the game; with none, the page stays.
    Module.chompchainLeaving = true;
    history.go(-2);
  },
});
