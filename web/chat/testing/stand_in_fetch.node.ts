// A fetch for node tests that reaches the stand-in service over loopback TLS, trusting only
// the stand-in's own test CA.
import { Agent, request } from 'node:https';
import { readFileSync } from 'node:fs';
import { Readable } from 'node:stream';
import type { FetchLike } from '../transport';

export function standInFetch(caPath: string): FetchLike {
  const agent = new Agent({ ca: readFileSync(caPath), keepAlive: false });
  return (input, init) =>
    new Promise<Response>((resolve, reject) => {
      const signal = init.signal ?? undefined;
      if (signal?.aborted) {
        reject(signal.reason ?? new DOMException('Aborted', 'AbortError'));
        return;
      }
      const headers = Object.fromEntries(new Headers(init.headers).entries());
      const req = request(input, { method: init.method ?? 'GET', agent, headers, signal }, (res) => {
        const responseHeaders = new Headers();
        for (const [key, value] of Object.entries(res.headers)) {
          if (typeof value === 'string') responseHeaders.set(key, value);
        }
        const status = res.statusCode ?? 500;
        const body = [204, 304].includes(status) ? null : (Readable.toWeb(res) as ReadableStream<Uint8Array>);
        resolve(new Response(body, { status, headers: responseHeaders }));
      });
      req.on('error', (error) => reject(signal?.aborted ? (signal.reason ?? error) : error));
      if (typeof init.body === 'string') req.write(init.body);
      req.end();
    });
}
