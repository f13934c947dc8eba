// The vault's seal and open as the page meets them in the application, for the benchmarks. In
// the application the page turns the text into UTF-8 bytes for the byte road, the host seals it
// in another process, and its answer becomes one text on the page. Here the host is a worker
// thread: real AES-256-GCM bound to the label, and the blob's base64, off this thread; this
// thread does what the page does, the UTF-8 bytes out and one text made from the answer's bytes.
// (The test vault does its JSON and base64 on this thread, which no page does.)
import { Worker } from 'node:worker_threads';

const host = `
const { parentPort } = require('node:worker_threads');
const { webcrypto: crypto } = require('node:crypto');
const PREFIX = 'qxs1.';
const IV_BYTES = 12;
const encoder = new TextEncoder();
const keyMade = crypto.subtle.generateKey({ name: 'AES-GCM', length: 256 }, false, ['encrypt', 'decrypt']);
const answer = (id, bytes) => parentPort.postMessage({ id, bytes }, [bytes.buffer]);
parentPort.on('message', async ({ id, op, label, bytes }) => {
  try {
    const key = await keyMade;
    const additionalData = encoder.encode(label);
    if (op === 'seal') {
      const iv = crypto.getRandomValues(new Uint8Array(IV_BYTES));
      const sealed = await crypto.subtle.encrypt({ name: 'AES-GCM', iv, additionalData }, key, bytes);
      const text = PREFIX + Buffer.concat([iv, new Uint8Array(sealed)]).toString('base64');
      answer(id, new Uint8Array(Buffer.from(text, 'latin1')));
    } else {
      const text = Buffer.from(bytes).toString('latin1');
      if (!text.startsWith(PREFIX)) throw 'not a sealed blob';
      const raw = Buffer.from(text.slice(PREFIX.length), 'base64');
      const plain = await crypto.subtle.decrypt(
        { name: 'AES-GCM', iv: raw.subarray(0, IV_BYTES), additionalData }, key, raw.subarray(IV_BYTES));
      answer(id, new Uint8Array(plain));
    }
  } catch {
    parentPort.postMessage({ id, failed: op === 'seal' ? 'seal failed' : 'open failed' });
  }
});
`;

export function createHostSeal() {
  const worker = new Worker(host, { eval: true });
  const waiting = new Map();
  let ids = 0;
  worker.on('message', ({ id, bytes, failed }) => {
    const call = waiting.get(id);
    waiting.delete(id);
    if (failed) call.reject(failed);
    else call.resolve(bytes);
  });
  const encoder = new TextEncoder();
  const decoder = new TextDecoder();
  const call = (op, label, text) =>
    new Promise((resolve, reject) => {
      const id = ++ids;
      waiting.set(id, { resolve, reject });
      const bytes = encoder.encode(text);
      worker.postMessage({ id, op, label, bytes }, [bytes.buffer]);
    });
  return {
    async seal(plain, label) {
      // The host refuses a text with a lone surrogate.
      if (!plain.isWellFormed()) throw 'command vault_seal missing required key plain';
      return decoder.decode(await call('seal', label, plain));
    },
    async open(blob, label) {
      return decoder.decode(await call('open', label, blob));
    },
    close: () => worker.terminate(),
  };
}

/**
 * A browser's IndexedDB copies a stored text into its own process as bytes; the fake database
 * copies it with node's structuredClone, which takes 80-170 ms for a 10 MB text on this machine.
 * A text is kept as it is (it cannot change); every other value is still cloned.
 */
export function storeTextsAsTheyAre() {
  const clone = globalThis.structuredClone;
  globalThis.structuredClone = (value, options) => (typeof value === 'string' ? value : clone(value, options));
}
