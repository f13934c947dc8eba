// The module worker that reads an attached DOCX, so that inflating it and mammoth's reading
// never hold up the page: bytes in, the text or the failure's code out, one document per worker.
import { docxText } from './docx_text';
import { ExtractError } from './extract_errors';
import type { DocxReply } from './docx_worker';

const scope = self as unknown as {
  postMessage(message: DocxReply): void;
  onmessage: ((event: MessageEvent<Uint8Array>) => void) | null;
};

scope.onmessage = (event) => {
  docxText(event.data).then(
    (text) => scope.postMessage({ text }),
    (error: unknown) => scope.postMessage({ code: error instanceof ExtractError ? error.code : 'failed' }),
  );
};
