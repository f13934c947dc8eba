// The module worker of the chat-history import: the handler with replies posted to the page.
import { importMessageHandler, type FromWorker, type ToWorker } from './import_worker';

const scope = self as unknown as {
  postMessage(message: FromWorker): void;
  onmessage: ((event: MessageEvent<ToWorker>) => void) | null;
};
const handle = importMessageHandler((message) => scope.postMessage(message));
scope.onmessage = (event) => handle(event.data);
