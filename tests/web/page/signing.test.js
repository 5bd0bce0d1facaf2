// The page's Ed25519 for the shared board, run in node against OpenSSL's: the signature the
// server checks must be the standard one, byte for byte (the hash is the host's, tested there).
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const crypto = require('crypto');
const fs = require('fs');
const path = require('path');
const vm = require('vm');

const NACL = '/usr/share/nodejs/tweetnacl/nacl-fast.min.js';

// The page's library as Emscripten links it: its functions over one heap, nacl beside them.
function loadLibrary() {
  const sandbox = { self: {}, console };
  vm.createContext(sandbox);
  const heap = vm.runInContext('new Uint8Array(1 << 21)', sandbox);  // nacl checks its own realm's type
  sandbox.HEAPU8 = heap;
  sandbox.self.crypto = { getRandomValues: (a) => crypto.randomFillSync(a) };
  sandbox.mergeInto = () => {};
  sandbox.LibraryManager = { library: {} };
  sandbox.err = (m) => { throw new Error(m); };
  sandbox.UTF8ToString = (p) => Buffer.from(heap.subarray(p, heap.indexOf(0, p))).toString('utf8');
  sandbox.stringToUTF8 = (s, p, max) => {
    const b = Buffer.from(s, 'utf8').subarray(0, max - 1);
    heap.set(b, p);
    heap[p + b.length] = 0;
  };
  vm.runInContext(fs.readFileSync(NACL, 'utf8'), sandbox);
  sandbox.nacl = sandbox.self.nacl;
  vm.runInContext(fs.readFileSync(path.join(__dirname, '../../../proj.web/page/platform.js'), 'utf8') +
    '\nthis.L = KobiPlatformLibrary;', sandbox);
  const L = sandbox.L;
  for (const k of Object.keys(L)) if (k[0] === '$' && !k.endsWith('__deps')) sandbox[k.slice(1)] = L[k];
  const put = (bytes, at) => { heap.set(bytes, at); return at; };
  const text = (at) => sandbox.UTF8ToString(at);
  return { L, put, text };
}

test('a key pair made and a text signed in the page verify as Ed25519, and a bad key signs nothing', () => {
  const { L, put, text } = loadLibrary();
  assert.strictEqual(L.kobi_key_pair(16, 128), 1);
  const publicHex = text(16), secretHex = text(128);
  assert.match(publicHex, /^[0-9a-f]{64}$/);
  assert.match(secretHex, /^[0-9a-f]{128}$/);
  assert.strictEqual(secretHex.slice(64), publicHex, 'the secret key holds its public half, as libsodium keeps it');
  const message = Buffer.from('kobi run 1\nsome key\nDriver 0001\n1234\nabcdef\n');
  put(Buffer.from(secretHex + '\0'), 512);
  assert.strictEqual(L.kobi_sign(512, put(message, 4096), message.length, 1024), 1);
  const signature = Buffer.from(text(1024), 'hex');
  assert.strictEqual(signature.length, 64);
  // OpenSSL's Ed25519 with the raw public key (its SPKI form: a fixed prefix, then the 32 bytes).
  const spki = Buffer.concat([Buffer.from('302a300506032b6570032100', 'hex'), Buffer.from(publicHex, 'hex')]);
  const key = crypto.createPublicKey({ key: spki, format: 'der', type: 'spki' });
  assert.ok(crypto.verify(null, message, key, signature));
  const changed = Buffer.from(message);
  changed[changed.length - 2] ^= 1;
  assert.ok(!crypto.verify(null, changed, key, signature));
  for (const bad of ['', secretHex.slice(2), 'zz' + secretHex.slice(2)]) {
    put(Buffer.from(bad + '\0'), 512);
    assert.strictEqual(L.kobi_sign(512, 4096, message.length, 1024), 0, JSON.stringify(bad.slice(0, 4)));
  }
});
