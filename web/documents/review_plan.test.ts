import { describe, expect, it } from 'vitest';
import { isWellFormedText } from '../lib/testing/well_formed';
import {
  documentSections,
  estimateDocumentTokens,
  looksLikeCourtOpinion,
  OVERLAP_MARKER,
  planDocumentReview,
  splitDocumentPages,
} from './review_plan';
import { scaled } from '../lib/testing/time';

// Distinct sentences so overlaps and cuts can be told apart.
function contractText(tokens: number): string {
  const paragraphs: string[] = [];
  let length = 0;
  for (let i = 1; length < tokens * 3; i += 1) {
    const p = `Clause ${i} obliges the supplier to deliver batch ${i} within ${i % 30} days. The buyer pays invoice ${i} on receipt.`;
    paragraphs.push(p);
    length += p.length + 2;
  }
  return paragraphs.join('\n\n');
}

describe('estimateDocumentTokens and splitDocumentPages', () => {
  it.each([
    ['', 0],
    ['abc', 1],
    ['abcd', 2],
    ['é', 2],
    ['😀', 2],
    ['ab é', 3],
  ])('%j is %i tokens', (text, tokens) => {
    expect(estimateDocumentTokens(text)).toBe(tokens);
  });

  it.each([
    ['one page', ['one page']],
    ['a\f\f b', ['a', 'b']],
    ['  \f  ', ['']],
  ])('%j splits into %j', (text, pages) => {
    expect(splitDocumentPages(text)).toEqual(pages);
  });
});

describe('sections', () => {
  it.each([
    ['ARTICLE IV Payment\n\nThe buyer pays.', 'ARTICLE IV Payment'],
    ['2.1 Scope\n\nThe work covers it.', '2.1 Scope'],
    ['GENERAL TERMS\n\nThe work covers it.', 'GENERAL TERMS'],
    ['Terms Of Delivery\n\nThe work covers it.', 'Terms Of Delivery'],
  ])('a first-line heading titles section 1: %j', (text, title) => {
    const { sections } = documentSections(text);
    expect(sections.map((s) => [s.id, s.title])).toEqual([['section-1', title]]);
  });

  it.each([
    ['[EMAIL_1]\n\nbody text here.'],
    ['Page 3\n\nbody text here.'],
    ['3 of 12\n\nbody text here.'],
    ['This ends a sentence.\n\nbody text here.'],
  ])('%j is not a heading', (text) => {
    expect(documentSections(text).sections[0].title).toBe('Document opening');
  });

  it('a later heading opens a section on its page', () => {
    const { sections, pageCount } = documentSections(
      'Intro words here.\n\nmore intro.\fSECTION 2 Terms\n\nPay on time.',
    );
    expect(pageCount).toBe(2);
    expect(sections.map((s) => [s.id, s.title, s.startPage, s.endPage])).toEqual([
      ['section-1', 'Document opening', 1, 1],
      ['section-2', 'SECTION 2 Terms', 2, 2],
    ]);
  });
});

describe('planDocumentReview', { timeout: scaled(30_000) }, () => {
  it('a short text is one body chunk', () => {
    const plan = planDocumentReview({ sourceId: ' document-a ', text: 'abc' });
    expect(plan.sourceId).toBe('document-a');
    expect(plan.chunks.map((c) => [c.id, c.role, c.text, c.continuesPrevious])).toEqual([
      ['chunk-1', 'body', 'abc', false],
    ]);
  });

  it('a 30,000-token contract gives about four sequential chunks within the block budget', () => {
    const plan = planDocumentReview({ sourceId: 'document-a', text: contractText(30_000) });
    expect(plan.estimatedTokens).toBeGreaterThanOrEqual(30_000);
    expect(plan.chunks.length).toBeGreaterThanOrEqual(3);
    expect(plan.chunks.length).toBeLessThanOrEqual(5);
    for (const chunk of plan.chunks) {
      expect(chunk.role).toBe('body');
      expect(chunk.estimatedTokens).toBeLessThanOrEqual(8_809);
    }
    for (const chunk of plan.chunks.slice(1)) {
      expect(chunk.continuesPrevious).toBe(true);
      expect(chunk.text.startsWith(`${OVERLAP_MARKER}\n`)).toBe(true);
    }
  });

  it.each([
    ['sentences', (i: number) => `Sentence ${i} of the clause binds the supplier to deliver on time.`],
    ['no sentence breaks at all', (i: number) => `word${i} and more words`],
  ])('one paragraph of 30,000 tokens in %s stays within 8,809 tokens a chunk, its overlap included', (_n, part) => {
    const parts: string[] = [];
    for (let i = 0, n = 0; n < 90_000; i += 1) {
      parts.push(part(i));
      n += parts[i].length + 1;
    }
    const paragraph = parts.join(' ');
    const plan = planDocumentReview({ sourceId: 'document-a', text: `Agreement\n\n${paragraph}` });
    expect(plan.chunks.length).toBeGreaterThanOrEqual(4);
    for (const chunk of plan.chunks) expect(chunk.estimatedTokens).toBeLessThanOrEqual(8_809);
    const bodies = plan.chunks.map((c, i) => {
      if (i === 0) return c.text;
      expect(c.continuesPrevious).toBe(true);
      expect(c.text.startsWith(`${OVERLAP_MARKER}\n`)).toBe(true);
      return c.text.slice(c.text.indexOf('\n\n') + 2);
    });
    // Every word of the paragraph is in exactly one chunk's own part, in order.
    expect(bodies.join(' ').split(/\s+/)).toEqual(paragraph.split(/\s+/));
  });

  it('a 15,000-token text is two chunks, the second continuing the first', () => {
    const text = contractText(15_000);
    const plan = planDocumentReview({ sourceId: 'document-a', text });
    expect(plan.chunks.map((c) => [c.role, c.continuesPrevious])).toEqual([
      ['body', false],
      ['body', true],
    ]);
    expect(plan.chunks[1].text.startsWith(OVERLAP_MARKER)).toBe(true);
    // Nothing of the text is lost between the two.
    const rest = plan.chunks[1].text.split('\n\n').slice(1).join('\n\n');
    expect(`${plan.chunks[0].text}`.length + rest.length).toBeGreaterThan(text.length - 10);
  });

  it('a 60,000-token court opinion is opening, supporting sections and disposition', () => {
    const text = `UNITED STATES COURT OF APPEALS\n\nBefore SMITH and JONES, Circuit Judges.\n\n${contractText(60_000)}\n\nAFFIRMED.`;
    expect(looksLikeCourtOpinion(text)).toBe(true);
    const plan = planDocumentReview({ sourceId: 'document-a', text });
    const titles = plan.chunks.map((c) => c.title);
    expect(titles[0]).toBe('Opening');
    expect(titles[titles.length - 1]).toBe('Disposition');
    const middle = titles.slice(1, -1);
    expect(middle.length).toBeGreaterThanOrEqual(1);
    expect(middle.length).toBeLessThanOrEqual(2);
    expect(middle.every((t) => t === 'Supporting sections')).toBe(true);
    expect(plan.chunks[plan.chunks.length - 1].text.endsWith('AFFIRMED.')).toBe(true);
    for (const chunk of plan.chunks) expect(chunk.estimatedTokens).toBeLessThanOrEqual(10_200);
  });

  it('chunk pages follow the form feeds', () => {
    const pages = Array.from({ length: 6 }, (_, i) => contractText(2_000).replace(/Clause/g, `P${i + 1}`));
    const plan = planDocumentReview({ sourceId: 'document-a', text: pages.join('\f') });
    expect(plan.pageCount).toBe(6);
    expect(plan.chunks[0].startPage).toBe(1);
    expect(plan.chunks[plan.chunks.length - 1].endPage).toBe(6);
  });

  it('never cuts a surrogate pair', () => {
    const plan = planDocumentReview({ sourceId: 'document-a', text: '😀'.repeat(12_000) }, { maxChunkTokens: 9000 });
    for (const chunk of plan.chunks) expect(isWellFormedText(chunk.text)).toBe(true);
  });
});
