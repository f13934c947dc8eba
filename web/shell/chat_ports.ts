// The chat engine's ports, wired once for the whole application. A unit of another part that
// serves the chat engine is listed in `realChatPorts` and nowhere else; every port it does not
// name keeps its unwired stand-in.
import { withPorts, type ChatPorts } from '../chat/ports';
import { syncChatPort } from './sync_ports';

export const realChatPorts: Partial<ChatPorts> = { sync: syncChatPort };

// The record every chat session of the application is given. `extra` stands in for a unit
// that is not listed yet; the application itself passes nothing.
export function appChatPorts(extra: Partial<ChatPorts> = {}): ChatPorts {
  return withPorts({ ...realChatPorts, ...extra });
}
