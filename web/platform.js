// The browser's side of the engine's platform parts, linked into the game (the preference store's is in
// storage.js):
// - haptics (engine/Haptics.cpp): a phone's browser vibrates the whole phone, where it can.
mergeInto(LibraryManager.library, {
  chompchain_vibrate: function (milliseconds) {
    if (navigator.vibrate) navigator.vibrate(milliseconds);
  },
});
