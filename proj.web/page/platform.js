// The browser's side of sharing and opening addresses (an Emscripten JS library).
var KobiPlatformLibrary = {
  $KobiCopy: function(text) {
    if (navigator.clipboard && navigator.clipboard.writeText) {
      navigator.clipboard.writeText(text).catch(function(e) { err('share: cannot copy (' + e + ')'); });
      return true;
    }
    // Older browsers: a hidden text area and the copy command.
    try {
      var area = document.createElement('textarea');
      area.value = text;
      area.setAttribute('readonly', '');
      area.style.position = 'fixed';
      area.style.opacity = '0';
      document.body.appendChild(area);
      area.select();
      var ok = document.execCommand('copy');
      document.body.removeChild(area);
      return ok;
    } catch (e) {
      err('share: cannot copy (' + e + ')');
      return false;
    }
  },

  // The result goes to the clipboard (as the player is told), and to the share sheet where the
  // browser has one. 1 when either took it.
  kobi_share_text__deps: ['$KobiCopy'],
  kobi_share_text: function(textPtr) {
    var text = UTF8ToString(textPtr);
    if (Module['kobiPage']) Module['kobiPage'].shared.push(text);
    var copied = KobiCopy(text);
    if (navigator.share) {
      navigator.share({text: text}).catch(function(e) {
        // The player closing the sheet is an answer too.
        if (e && e.name !== 'AbortError') err('share: ' + e);
      });
      return 1;
    }
    return copied ? 1 : 0;
  },

  // An address that passed the host's check, in a new tab that cannot reach back to the game.
  kobi_open_address: function(urlPtr) {
    var url = UTF8ToString(urlPtr);
    if (Module['kobiPage']) Module['kobiPage'].opened.push(url);
    try {
      window.open(url, '_blank', 'noopener,noreferrer');   // with noopener it answers null either way
      return 1;
    } catch (e) {
      err('cannot open ' + url + ' (' + e + ')');
      return 0;
    }
  },

  // 1 when every file written so far is in IndexedDB (storage.js keeps track), else 0.
  kobi_storage_stored: function() {
    var stored = Module['kobiStorageStored'];
    return !stored || stored() ? 1 : 0;
  },

  // F11 or Alt+Enter: the whole page in and out of the browser's full screen.
  kobi_toggle_fullscreen: function() {
    var d = document, el = d.documentElement;
    var inFull = d.fullscreenElement || d.webkitFullscreenElement;
    try {
      if (inFull)
        (d.exitFullscreen || d.webkitExitFullscreen).call(d);
      else if (el.requestFullscreen)
        el.requestFullscreen().catch(function() {});
      else if (el.webkitRequestFullscreen)
        el.webkitRequestFullscreen();
    } catch (e) {
      err('full screen: ' + e);
    }
  },
  // A hit on the car, a monster's death or a paid continue (felt_audio.cpp): haptics.js decides.
  kobi_feel: function(whatPtr) {
    if (Module['kobiFeel']) Module['kobiFeel'](UTF8ToString(whatPtr));
  },
  // ---- The shared board: requests with fetch, Ed25519 with tweetnacl (nacl-fast.js, linked in
  // before this), SHA-256 here (WebCrypto's is asynchronous, the host asks synchronously).
  $KobiHttp: {next: 1, done: []},
  $KobiHex: function(bytes) {
    var out = '';
    for (var i = 0; i < bytes.length; ++i) out += (bytes[i] < 16 ? '0' : '') + bytes[i].toString(16);
    return out;
  },
  $KobiUnhex: function(hex, n) {
    if (hex.length !== 2 * n || !/^[0-9a-fA-F]*$/.test(hex)) return null;
    var out = new Uint8Array(n);
    for (var i = 0; i < n; ++i) out[i] = parseInt(hex.substr(2 * i, 2), 16);
    return out;
  },

  // Starts a fetch (a JSON POST when there is a body, else a GET); its number, or 0. The answer
  // waits in KobiHttp.done until the engine takes it (kobi_http_take), never called back from here.
  kobi_http_start__deps: ['$KobiHttp'],
  kobi_http_start: function(urlPtr, bodyPtr, bodyLength) {
    if (typeof fetch !== 'function') return 0;
    var url = UTF8ToString(urlPtr);
    var id = KobiHttp.next++;
    var init = {method: 'GET', cache: 'no-store', credentials: 'omit'};
    if (bodyLength > 0) {
      init.method = 'POST';
      init.headers = {'Content-Type': 'application/json'};
      init.body = HEAPU8.slice(bodyPtr, bodyPtr + bodyLength);
    }
    var controller = typeof AbortController === 'function' ? new AbortController() : null;
    if (controller) init.signal = controller.signal;
    var timer = setTimeout(function() { if (controller) controller.abort(); }, 30000);
    fetch(url, init).then(function(res) {
      return res.arrayBuffer().then(function(buf) {
        var bytes = new Uint8Array(buf);
        if (bytes.length > 9437184) bytes = bytes.subarray(0, 9437184);  // a recording at its largest fits
        KobiHttp.done.push({id: id, status: res.status, body: bytes, error: ''});
      });
    }).catch(function(e) {
      KobiHttp.done.push({id: id, status: 0, body: null, error: String((e && e.message) || e || 'no answer')});
    }).finally(function() { clearTimeout(timer); });
    return id;
  },

  // The next finished request: its number (0: none yet), status, body and error (malloc'd, the
  // caller frees them).
  kobi_http_take__deps: ['$KobiHttp', 'malloc'],
  kobi_http_take: function(statusPtr, bodyPtrPtr, bodyLengthPtr, errorPtrPtr) {
    var a = KobiHttp.done.shift();
    if (!a) return 0;
    HEAP32[statusPtr >> 2] = a.status;
    var bodyPtr = 0, n = a.body ? a.body.length : 0;
    if (n > 0) {
      bodyPtr = _malloc(n);
      HEAPU8.set(a.body, bodyPtr);
    }
    HEAP32[bodyPtrPtr >> 2] = bodyPtr;
    HEAP32[bodyLengthPtr >> 2] = n;
    var errorPtr = 0;
    if (a.error) {
      var size = lengthBytesUTF8(a.error) + 1;
      errorPtr = _malloc(size);
      stringToUTF8(a.error, errorPtr, size);
    }
    HEAP32[errorPtrPtr >> 2] = errorPtr;
    return a.id;
  },

  // A new key pair from the browser's random source, as hex (64 + 128 digits and their ends).
  kobi_key_pair__deps: ['$KobiHex'],
  kobi_key_pair: function(publicPtr, secretPtr) {
    if (typeof nacl === 'undefined') return 0;
    try {
      var kp = nacl.sign.keyPair();
      stringToUTF8(KobiHex(kp.publicKey), publicPtr, 65);
      stringToUTF8(KobiHex(kp.secretKey), secretPtr, 129);
      return 1;
    } catch (e) {
      err('scores: cannot make a key pair (' + e + ')');
      return 0;
    }
  },


  // The detached signature of the bytes with the 64-byte secret key, as hex (128 digits).
  kobi_sign__deps: ['$KobiHex', '$KobiUnhex'],
  kobi_sign: function(secretPtr, ptr, length, hexPtr) {
    if (typeof nacl === 'undefined') return 0;
    var sk = KobiUnhex(UTF8ToString(secretPtr), 64);
    if (!sk) return 0;
    var sig = nacl.sign.detached(HEAPU8.slice(ptr, ptr + length), sk);
    stringToUTF8(KobiHex(sig), hexPtr, 129);
    return 1;
  },

  // The key pair of a recovery code's 32-byte seed, as hex: the pair libsodium makes of it too.
  kobi_seed_key_pair__deps: ['$KobiHex', '$KobiUnhex'],
  kobi_seed_key_pair: function(seedPtr, publicPtr, secretPtr) {
    if (typeof nacl === 'undefined') return 0;
    var seed = KobiUnhex(UTF8ToString(seedPtr), 32);
    if (!seed) return 0;
    var kp = nacl.sign.keyPair.fromSeed(seed);
    seed.fill(0);
    stringToUTF8(KobiHex(kp.publicKey), publicPtr, 65);
    stringToUTF8(KobiHex(kp.secretKey), secretPtr, 129);
    kp.secretKey.fill(0);
    return 1;
  },

  // A file handed to the player (the recovery code): downloaded through a link the page clicks.
  kobi_download: function(namePtr, ptr, length) {
    if (typeof document === 'undefined' || typeof Blob === 'undefined' || !URL.createObjectURL) return 0;
    try {
      var blob = new Blob([HEAPU8.slice(ptr, ptr + length)], {type: 'text/plain'});
      var a = document.createElement('a');
      a.href = URL.createObjectURL(blob);
      a.download = UTF8ToString(namePtr);
      a.style.display = 'none';
      document.body.appendChild(a);
      a.click();
      setTimeout(function() { URL.revokeObjectURL(a.href); a.remove(); }, 1000);
      return 1;
    } catch (e) {
      err('cannot download ' + UTF8ToString(namePtr) + ' (' + e + ')');
      return 0;
    }
  },

  // Text the player brings in, as [ticket, text, problem]: a clipboard read or a file picked
  // (the ticket the engine gave), a paste the page saw (ticket 0, kobi-page.js). It waits in
  // kobiPage.textIn until the engine takes it (kobi_text_take).
  $KobiTextIn: function() {
    var page = Module['kobiPage'];
    if (page && !page.textIn) page.textIn = [];
    return page ? page.textIn : null;
  },
  kobi_clipboard_read__deps: ['$KobiTextIn'],
  kobi_clipboard_read: function(ticket, maxBytes) {
    var queue = KobiTextIn();
    if (!queue || !navigator.clipboard || !navigator.clipboard.readText) return 0;
    navigator.clipboard.readText().then(
        function(text) {
          queue.push(
              text.length > maxBytes ?
                  [ticket, '', 'The clipboard holds too much to be a recovery code; nothing was changed'] :
                  [ticket, text, '']);
        },
        function() {
          queue.push([
            ticket, '',
            'This browser did not let the game read the clipboard: paste with Ctrl+V, or type the words'
          ]);
        });
    return 1;
  },
  // A file the player picks from a hidden file input kept in the page (#kobi-code-file).
  kobi_pick_file__deps: ['$KobiTextIn'],
  kobi_pick_file: function(ticket, maxBytes) {
    var queue = KobiTextIn();
    if (!queue || typeof document === 'undefined' || typeof FileReader === 'undefined') return 0;
    var input = document.getElementById('kobi-code-file');
    if (!input) {
      input = document.createElement('input');
      input.type = 'file';
      input.id = 'kobi-code-file';
      input.accept = '.txt,text/plain';
      input.style.display = 'none';
      document.body.appendChild(input);
    }
    input.onchange = function() {
      var file = input.files && input.files[0];
      input.onchange = null;
      if (!file) return;
      if (file.size > maxBytes) {
        queue.push([ticket, '', 'That file is too large to be a recovery code; nothing was changed']);
      } else {
        var reader = new FileReader();
        reader.onload = function() {
          queue.push([ticket, String(reader.result), '']);
        };
        reader.onerror = function() {
          queue.push([ticket, '', 'That file could not be read; nothing was changed']);
        };
        reader.readAsText(file);
      }
      input.value = '';  // the same file can be picked again
    };
    input.click();
    return 1;
  },
  // The oldest text brought in: its ticket (1 when one was taken), its text and problem in
  // memory the engine frees.
  kobi_text_take__deps: ['$KobiTextIn', 'malloc'],
  kobi_text_take: function(ticketPtr, textPtrPtr, problemPtrPtr) {
    var queue = KobiTextIn();
    if (!queue || !queue.length) return 0;
    var item = queue.shift();
    var put = function(text, at) {
      var size = lengthBytesUTF8(text) + 1;
      var ptr = _malloc(size);
      stringToUTF8(text, ptr, size);
      HEAP32[at >> 2] = ptr;
    };
    HEAP32[ticketPtr >> 2] = item[0];
    put(String(item[1]), textPtrPtr);
    put(String(item[2]), problemPtrPtr);
    return 1;
  },
};
mergeInto(LibraryManager.library, KobiPlatformLibrary);
