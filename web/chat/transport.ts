// The one streaming call to the assistant: POST /v1/chat, read as an event stream.
import { buildChatBody, type ChatRequest } from './request';
import { ChatHttpError, errorForStatus, readErrorBody } from './errors';
import { readChatEvents } from './events';
import { toReplyLocale } from './locale';
import type { ReceiptEnvelope } from '../kloak/index';

export type FetchLike = (input: string, init: RequestInit) => Promise<Response>;

export type TransportOptions = {
  replyLocale?: () => string | undefined;
  bufferSse?: boolean;
  onReceipt?: (envelope: ReceiptEnvelope) => void;
};

export function replyReferenceOf(header: string | null): string | undefined {
  const value = (header ?? '').trim();
  return /^[0-9a-fA-F]{16,64}$/.test(value) ? value.slice(0, 8).toLowerCase() : undefined;
}

const isIllegalInvocation = (error: unknown) => error instanceof TypeError && /Illegal invocation/.test(error.message);

// A fetch taken off the global object throws "Illegal invocation" in the page when called
// unbound. That one failure is retried once with the fetch bound; every other failure,
// a network error above all, is passed on so that a message is never sent twice.
export function bindFetch(fetchImpl: FetchLike): FetchLike {
  let bound: FetchLike | undefined;
  return async (input, init) => {
    if (bound) return bound(input, init);
    try {
      return await fetchImpl(input, init);
    } catch (error) {
      if (!isIllegalInvocation(error)) throw error;
      bound = fetchImpl.bind(globalThis) as FetchLike;
      return bound(input, init);
    }
  };
}

async function* countBytes(body: ReadableStream<Uint8Array>, counted: { bytes: number }): AsyncGenerator<Uint8Array> {
  const reader = body.getReader();
  try {
    for (;;) {
      const { done, value } = await reader.read();
      if (done) return;
      if (value) {
        counted.bytes += value.length;
        yield value;
      }
    }
  } finally {
    reader.releaseLock();
  }
}

export class ChatTransport {
  private readonly fetchOnce: FetchLike;
  // The reference of the last chat reply, for a problem report.
  private replyReference: string | undefined;

  constructor(
    readonly baseUrl: string,
    fetchImpl: FetchLike,
    readonly authHeaders: () => Record<string, string> = () => ({}),
    readonly options: TransportOptions = {},
  ) {
    this.fetchOnce = bindFetch(fetchImpl);
  }

  takeReplyReference(): string | undefined {
    const reference = this.replyReference;
    this.replyReference = undefined;
    return reference;
  }

  async *stream(request: ChatRequest): AsyncGenerator<string> {
    this.replyReference = undefined;
    const url = `${this.baseUrl.replace(/\/$/, '')}/v1/chat`;
    const replyLocale = toReplyLocale(this.options.replyLocale?.());
    const body = buildChatBody(request, { replyLocale });
    const response = await this.fetchOnce(url, {
      method: 'POST',
      headers: { 'content-type': 'application/json', accept: 'text/event-stream', ...this.authHeaders() },
      body: JSON.stringify(body),
      signal: request.signal,
    });
    const reference = replyReferenceOf(response.headers.get('x-request-id'));
    if (reference) this.replyReference = reference;
    if (!response.ok) {
      let text = '';
      try {
        text = await response.text();
      } catch {
        text = '';
      }
      throw errorForStatus(response.status, readErrorBody(text));
    }
    if (response.body && typeof response.body.getReader === 'function' && !this.options.bufferSse) {
      const counted = { bytes: 0 };
      yield* readChatEvents(countBytes(response.body, counted), request);
      if (counted.bytes === 0) throw new ChatHttpError('empty body');
      return;
    }
    const text = await response.text();
    if (!text) throw new ChatHttpError('empty body');
    yield* readChatEvents(text, request);
  }
}
