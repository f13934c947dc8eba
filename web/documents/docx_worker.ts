// The page's side of the DOCX worker: a worker per document, ended once it answers. Where the
// page has no module workers, or the worker itself cannot start, the page reads the document.
import { docxText } from './docx_text';
import { ExtractError, type ExtractCode } from './extract_errors';

export type DocxReply = { text: string } | { code: ExtractCode };

export function readDocxInWorker(bytes: Uint8Array): Promise<string> {
  if (typeof Worker === 'undefined') return docxText(bytes);
  let worker: Worker;
  try {
    worker = new Worker(new URL('./docx_worker_entry.ts', import.meta.url), { type: 'module', name: 'orvane-docx' });
  } catch {
    return docxText(bytes);
  }
  return new Promise<string>((resolve, reject) => {
    worker.onmessage = (event: MessageEvent<DocxReply>) => {
      worker.terminate();
      const reply = event.data;
      if ('text' in reply) resolve(reply.text);
      else reject(new ExtractError(reply.code));
    };
    // A worker that does not load leaves the reading to the page.
    worker.onerror = (event) => {
      event.preventDefault();
      worker.terminate();
      docxText(bytes).then(resolve, reject);
    };
    const copy = bytes.slice();
    worker.postMessage(copy, [copy.buffer]);
  });
}
