// The module worker of the chat-history import: the handler with replies posted to the page.
// The handler is loaded behind this module, which only holds what arrives meanwhile. The name
// model's runtime imports code it shares with the handler, and WebKit evaluates a worker's own
// first module again when another module imports it: had the handler lived here, a second one,
// with none of the first's waits, would take over the messages, and a Kloak run would never hear
// that its batch was written.
import type { FromWorker, ToWorker } from './import_worker';

const scope = self as unknown as {
  postMessage(message: FromWorker): void;
  onmessage: ((event: MessageEvent<ToWorker>) => void) | null;
};

const held: ToWorker[] = [];
scope.onmessage = (event) => held.push(event.data);

const refuse = (message: ToWorker) => {
  if ('id' in message) scope.postMessage({ t: 'failed', id: message.id });
};

import('./import_worker').then(
  ({ importMessageHandler }) => {
    const handle = importMessageHandler((message) => scope.postMessage(message));
    scope.onmessage = (event) => handle(event.data);
    for (const message of held.splice(0)) handle(message);
  },
  () => {
    scope.onmessage = (event) => refuse(event.data);
    for (const message of held.splice(0)) refuse(message);
  },
);
