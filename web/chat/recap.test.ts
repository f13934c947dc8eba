import { describe, expect, it } from 'vitest';
import { removeRecap } from './recap';
import { formatByWritingHint } from './writing';

const starter =
  'Sourdough bread needs a healthy starter, good flour, water and salt. Feed the starter twice a day for a week until it doubles reliably within six hours of feeding. Keep it somewhere warm, around 24 degrees, and use filtered water if your tap water is heavily chlorinated.';
const dough =
  'For the dough, combine 500 grams of flour with 350 grams of water and let it rest for an hour. Then add 100 grams of active starter and 10 grams of salt, fold the dough every thirty minutes for two hours, shape it, and let it proof overnight in the fridge before baking.';
const recap =
  'In short, a healthy starter, good flour, patient folding and an overnight proof in the fridge give you reliable sourdough bread.';
const body = `${starter}\n\n${dough}`;
const footer = 'AI-generated response. Verify accuracy.';

describe('recap removal', () => {
  it.each([
    { name: 'a closing recap goes', text: `${body}\n\n${recap}`, out: body },
    { name: 'its heading goes with it', text: `${body}\n\n## Summary\n${recap}`, out: body },
    { name: 'the accuracy footer stays', text: `${body}\n\n${recap}\n\n${footer}`, out: `${body}\n\n${footer}` },
    { name: 'a new number keeps it', text: `${body}\n\n${recap} Bake it at 250 degrees.`, out: null },
    {
      name: 'a new name inside a sentence keeps it',
      text: `${body}\n\n${recap} That is how Tartine does it too.`,
      out: null,
    },
    { name: 'a link keeps it', text: `${body}\n\n${recap} See [the guide](https://bread.example).`, out: null },
    { name: 'a footnote keeps it', text: `${body}\n\n${recap}[^1]`, out: null },
    {
      name: 'a short closing line stays',
      text: `${body}\n\nEnjoy your sourdough bread and healthy starter.`,
      out: null,
    },
    { name: 'too little before it', text: `${starter}\n\n${recap}`, out: null },
    {
      name: 'a closing paragraph about something else stays',
      text: `${body}\n\nIf your kitchen is cold, a switched-off oven with the light on makes a cosy place for rising loaves while you wait patiently.`,
      out: null,
    },
  ])('$name', ({ text, out }) => expect(removeRecap(text)).toBe(out ?? text));

  it('runs only on the final text of a client-formatted reply, and keeps the follow-up block', () => {
    const text = `${body}\n\n${recap}\n\n::ask\nDo you want me to compare flours?`;
    const hint = { shape: 'list' as const, client: true, locale: 'en' };
    expect(formatByWritingHint(text, hint, true)).toBe(`${body}\n\n::ask\nDo you want me to compare flours?`);
    expect(formatByWritingHint(text, hint, false)).toBe(text);
    expect(formatByWritingHint(text, { ...hint, client: false }, true)).toBe(text);
  });
});
