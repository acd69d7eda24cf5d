// The browser's side of the engine's platform parts, linked into the game:
// - the preference store (engine/PreferenceStore.cpp): after every save the profile's folder goes to
//   IndexedDB (web/page/start.js mounted it there and read it back before the game started);
// - haptics (engine/Haptics.cpp): a phone's browser vibrates the whole phone, where it can.
mergeInto(LibraryManager.library, {
  chompchain_profile_saved: function () {
    if (Module.chompchainSyncProfile) Module.chompchainSyncProfile();
  },
  chompchain_vibrate: function (milliseconds) {
    if (navigator.vibrate) navigator.vibrate(milliseconds);
  },
});
