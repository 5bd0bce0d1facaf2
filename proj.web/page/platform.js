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
      if (inFull) (d.exitFullscreen || d.webkitExitFullscreen).call(d);
      else if (el.requestFullscreen) el.requestFullscreen().catch(function() {});
      else if (el.webkitRequestFullscreen) el.webkitRequestFullscreen();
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
  $KobiSha256: function(data) {
    var K = new Uint32Array([
      0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
      0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
      0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
      0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
      0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
      0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
      0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
      0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2]);
    var H = new Uint32Array([0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19]);
    // The message, a 1 bit, zeros and the length in bits (big-endian), to a multiple of 64 bytes.
    var n = data.length, total = ((n + 9 + 63) >> 6) << 6;
    var m = new Uint8Array(total);
    m.set(data);
    m[n] = 0x80;
    var bits = n * 8;
    for (var i = 0; i < 8; ++i) m[total - 1 - i] = Math.floor(bits / Math.pow(2, 8 * i)) & 0xff;
    var w = new Uint32Array(64);
    var rotr = function(x, r) { return (x >>> r) | (x << (32 - r)); };
    for (var off = 0; off < total; off += 64) {
      for (var t = 0; t < 16; ++t)
        w[t] = (m[off + 4 * t] << 24) | (m[off + 4 * t + 1] << 16) | (m[off + 4 * t + 2] << 8) | m[off + 4 * t + 3];
      for (var t = 16; t < 64; ++t) {
        var s0 = rotr(w[t - 15], 7) ^ rotr(w[t - 15], 18) ^ (w[t - 15] >>> 3);
        var s1 = rotr(w[t - 2], 17) ^ rotr(w[t - 2], 19) ^ (w[t - 2] >>> 10);
        w[t] = (w[t - 16] + s0 + w[t - 7] + s1) | 0;
      }
      var a = H[0], b = H[1], c = H[2], d = H[3], e = H[4], f = H[5], g = H[6], h = H[7];
      for (var t = 0; t < 64; ++t) {
        var t1 = (h + (rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25)) + ((e & f) ^ (~e & g)) + K[t] + w[t]) | 0;
        var t2 = ((rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c))) | 0;
        h = g; g = f; f = e; e = (d + t1) | 0; d = c; c = b; b = a; a = (t1 + t2) | 0;
      }
      H[0] += a; H[1] += b; H[2] += c; H[3] += d; H[4] += e; H[5] += f; H[6] += g; H[7] += h;
    }
    var out = new Uint8Array(32);
    for (var i = 0; i < 8; ++i) {
      out[4 * i] = H[i] >>> 24; out[4 * i + 1] = (H[i] >>> 16) & 0xff;
      out[4 * i + 2] = (H[i] >>> 8) & 0xff; out[4 * i + 3] = H[i] & 0xff;
    }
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
        if (bytes.length > 1048576) bytes = bytes.subarray(0, 1048576);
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

  kobi_sha256__deps: ['$KobiHex', '$KobiSha256'],
  kobi_sha256: function(ptr, length, hexPtr) {
    stringToUTF8(KobiHex(KobiSha256(HEAPU8.subarray(ptr, ptr + length))), hexPtr, 65);
    return 1;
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
};
mergeInto(LibraryManager.library, KobiPlatformLibrary);
