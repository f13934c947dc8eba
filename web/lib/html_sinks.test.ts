// No shipped source of the web client may turn text into markup: reply text, file names and
// service answers all reach the page as React text. Tests may set up a page by markup.
import { readdirSync, readFileSync } from 'node:fs';
import { join, relative } from 'node:path';
import { describe, expect, it } from 'vitest';

const webRoot = new URL('..', import.meta.url).pathname;
const sinks =
  /\b(?:innerHTML|outerHTML|insertAdjacentHTML|dangerouslySetInnerHTML|createContextualFragment|parseFromString|setHTMLUnsafe|parseHTMLUnsafe|srcdoc)\b|\bdocument\s*\.\s*write(?:ln)?\s*\(/;

function shippedSources(dir: string): string[] {
  const out: string[] = [];
  for (const entry of readdirSync(dir, { withFileTypes: true })) {
    const path = join(dir, entry.name);
    if (entry.isDirectory()) {
      if (entry.name !== 'testing') out.push(...shippedSources(path));
    } else if (/\.(?:tsx?|m?js|html)$/.test(entry.name) && !/\.test\.tsx?$/.test(entry.name)) out.push(path);
  }
  return out;
}

describe('the web client has no markup sinks', () => {
  it('finds none in any shipped source', () => {
    const files = shippedSources(webRoot);
    expect(files.length).toBeGreaterThan(50);
    const found = files.flatMap((file) =>
      readFileSync(file, 'utf8')
        .split('\n')
        .flatMap((line, k) => (sinks.test(line) ? [`${relative(webRoot, file)}:${k + 1}: ${line.trim()}`] : [])),
    );
    expect(found).toEqual([]);
  });

  it.each([
    'node.innerHTML = text;',
    'el.outerHTML = "<b>"',
    "el.insertAdjacentHTML('beforeend', x)",
    '<div dangerouslySetInnerHTML={{ __html: x }} />',
    'document.write(x)',
    'document . writeln (x)',
    'range.createContextualFragment(x)',
    "new DOMParser().parseFromString(x, 'text/html')",
    'frame.srcdoc = x',
    'el.setHTMLUnsafe(x)',
  ])('would catch %s', (line) => {
    expect(sinks.test(line)).toBe(true);
  });
});
