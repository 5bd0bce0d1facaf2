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
};
mergeInto(LibraryManager.library, KobiPlatformLibrary);
