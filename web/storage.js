// The browser's side of the preference store (engine/PreferenceStore.cpp): after every save the profile's
// folder goes to IndexedDB (web/page/start.js mounted it there and read it back before the game started).
mergeInto(LibraryManager.library, {
  chompchain_profile_saved: function () {
    if (Module.chompchainSyncProfile) Module.chompchainSyncProfile();
  },
});
