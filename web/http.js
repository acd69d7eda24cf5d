// The browser's side of the engine's HTTP client (engine/net/HttpClientWeb.cpp), linked into the game.
// A request is one fetch with the desktop's rules: a deadline for all of it, a cap on the response's size,
// and no redirect followed ("manual" shows a redirect as an "opaqueredirect" answer, refused here). The
// answer goes back through chompchain_fetch_done(id, status, body, length, error), exactly once.
mergeInto(LibraryManager.library, {
  // SDL's browser audio calls these emscripten helpers without asking for them; the game always links this
  // file, so it asks on SDL's behalf.
  chompchain_fetch_start__deps: ["$autoResumeAudioContext", "$dynCall"],
  chompchain_fetch_start: function (id, method, url, headers, body, bodyLength, timeoutMs, maxBytes) {
    const controller = new AbortController();
    let timedOut = false;
    const timer = setTimeout(() => { timedOut = true; controller.abort(); }, timeoutMs);
    Module.chompchainFetches = Module.chompchainFetches || {};
    Module.chompchainFetches[id] = controller;
    const finish = (status, bytes, error) => {
      clearTimeout(timer);
      if (!(id in Module.chompchainFetches)) return;  // cancelled
      delete Module.chompchainFetches[id];
      const length = bytes ? bytes.length : 0;
      const data = _malloc(length + 1);
      if (bytes) HEAPU8.set(bytes, data);
      const errorSize = lengthBytesUTF8(error) + 1;
      const errorText = _malloc(errorSize);
      stringToUTF8(error, errorText, errorSize);
      _chompchain_fetch_done(id, status, data, length, errorText);
      _free(data);
      _free(errorText);
    };
    const init = {
      method: UTF8ToString(method),
      headers: JSON.parse(UTF8ToString(headers)),
      redirect: "manual",
      cache: "no-store",
      signal: controller.signal,
    };
    if (bodyLength >= 0) init.body = HEAPU8.slice(body, body + bodyLength);
    const tooLarge = "the response is larger than " + maxBytes + " bytes";
    fetch(UTF8ToString(url), init)
      .then(async (response) => {
        if (response.type === "opaqueredirect")
          return finish(0, null, "the server answered with a redirect, which is not followed");
        if (Number(response.headers.get("Content-Length") || "0") > maxBytes) {
          controller.abort();
          return finish(response.status, null, tooLarge);
        }
        const chunks = [];
        let total = 0;
        if (response.body) {
          const reader = response.body.getReader();
          for (;;) {
            const part = await reader.read();
            if (part.done) break;
            total += part.value.length;
            if (total > maxBytes) {
              controller.abort();
              return finish(response.status, null, tooLarge);
            }
            chunks.push(part.value);
          }
        }
        const all = new Uint8Array(total);
        let at = 0;
        for (const chunk of chunks) {
          all.set(chunk, at);
          at += chunk.length;
        }
        finish(response.status, all, "");
      })
      .catch((error) => finish(0, null, timedOut ? "timed out" : "the request failed: " + error));
  },
  chompchain_fetch_cancel: function (id) {
    const controller = Module.chompchainFetches && Module.chompchainFetches[id];
    if (!controller) return;
    delete Module.chompchainFetches[id];
    controller.abort();
  },
});
