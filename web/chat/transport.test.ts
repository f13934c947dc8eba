import { describe, expect, it } from 'vitest';
import { ChatTransport, replyReferenceOf, type FetchLike } from './transport';
import { toReplyLocale } from './locale';

const okStream = () => new Response('data: {"choices":[{"delta":{"content":"hi"}}]}\n\n', { status: 200 });

async function drain(transport: ChatTransport) {
  const out: string[] = [];
  for await (const piece of transport.stream({ model: 'private-chat', messages: [] })) out.push(piece);
  return out;
}

describe('transport retries', () => {
  it('retries only the unbound fetch error, once, and stays bound afterwards', async () => {
    const receivers: unknown[] = [];
    const fetchImpl = function (this: unknown) {
      receivers.push(this);
      if (this !== globalThis)
        return Promise.reject(new TypeError("Failed to execute 'fetch' on 'Window': Illegal invocation"));
      return Promise.resolve(okStream());
    } as unknown as FetchLike;
    const transport = new ChatTransport('https://svc.example/', fetchImpl);
    expect(await drain(transport)).toEqual(['hi']);
    expect(await drain(transport)).toEqual(['hi']);
    expect(receivers).toEqual([undefined, globalThis, globalThis]);
  });

  it.each([
    ['a network error', new TypeError('Failed to fetch')],
    ['an abort', new DOMException('Aborted', 'AbortError')],
  ])('never retries %s', async (_name, failure) => {
    let calls = 0;
    const transport = new ChatTransport('https://svc.example', async () => {
      calls += 1;
      throw failure;
    });
    await expect(drain(transport)).rejects.toBe(failure);
    expect(calls).toBe(1);
  });

  it('reads a buffered body and refuses an empty one', async () => {
    const buffered = new ChatTransport(
      'https://svc.example',
      async () => okStream(),
      () => ({}),
      { bufferSse: true },
    );
    expect(await drain(buffered)).toEqual(['hi']);
    const empty = new ChatTransport(
      'https://svc.example',
      async () => new Response('', { status: 200 }),
      () => ({}),
      { bufferSse: true },
    );
    await expect(drain(empty)).rejects.toThrow('chat HTTP empty body');
    const onlyComments = new ChatTransport(
      'https://svc.example',
      async () => new Response(': ping\n', { status: 200 }),
    );
    expect(await drain(onlyComments)).toEqual([]);
  });
});

describe('reply reference and locale', () => {
  it.each([
    ['ABCDEF0123456789', 'abcdef01'],
    ['abc', undefined],
    ['g'.repeat(16), undefined],
    ['a'.repeat(65), undefined],
    [null, undefined],
  ])('x-request-id %j gives %j', (header, reference) => expect(replyReferenceOf(header)).toBe(reference));

  it.each([
    ['en_GB', 'en-GB'],
    ['EN-au', 'en-GB'],
    ['en', 'en'],
    ['en-CA', 'en-US'],
    ['no-NO', 'nb'],
    ['nb', 'nb'],
    ['pt-BR@x', 'pt'],
    ['de-AT', 'de'],
    ['ja', undefined],
    ['  ', undefined],
    [undefined, undefined],
  ])('toReplyLocale(%j) = %j', (locale, expected) => expect(toReplyLocale(locale)).toBe(expected));
});
