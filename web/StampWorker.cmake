# Writes SITE/start.js from START with the sizes of the game's code and data (@WASM_BYTES@, @DATA_BYTES@), then
# SITE/sw.js from WORKER with @BUILD_ID@ replaced by a hash of every file the worker caches.
file(SIZE ${SITE}/chompchain.wasm WASM_BYTES)
file(SIZE ${SITE}/chompchain.data DATA_BYTES)
configure_file(${START} ${SITE}/start.js @ONLY)
set(identity "")
foreach(name index.html start.js chompchain.js chompchain.wasm chompchain.data manifest.webmanifest
             icon-192.png icon-512.png icon-maskable-512.png apple-touch-icon.png)
    file(SHA256 ${SITE}/${name} hash)
    string(APPEND identity ${hash})
endforeach()
string(SHA256 BUILD_ID "${identity}")
string(SUBSTRING ${BUILD_ID} 0 16 BUILD_ID)
set(BUILD_ID "chompchain-${BUILD_ID}")
configure_file(${WORKER} ${SITE}/sw.js @ONLY)
