import { describe, expect, it } from 'vitest';
import {
  cardName,
  cleanExportText,
  detectExportRequest,
  exportFormatsFor,
  finalName,
  isFileChatter,
  latestExportText,
} from './export_request';

describe('detectExportRequest', () => {
  it.each([
    ['Can you put this into a PowerPoint?', 'pptx'],
    ['Save it as a PDF please', 'pdf'],
    ['Zet dit om als een Word-bestand', 'docx'],
    ['Erstelle mir eine Präsentation über Kaffee', 'pptx'],
    ['Make it printable', 'pdf'],
    ['save it as a keynote', 'pptx'],
    ['Export this to Excel', 'xlsx'],
    ['Please make a PDF of the meeting notes', 'pdf'],
    ['Turn it into slides', 'pptx'],
    ['Download as a Google Sheet', 'xlsx'],
    ['crée-moi une présentation sur le café', 'pptx'],
    ['Hazme una presentación de ventas', 'pptx'],
    ['give me a word document version', 'docx'],
    ['What does the attached PDF say?', null],
    ['How do I convert Word to PDF?', null],
    ['PDF or Word, which is better?', null],
    ['Give me the keynote speech', null],
    ['give me the keynote', null],
    ['How can I write a good presentation?', null],
    ['Make a presentation of the results', 'pptx'],
    ['Make a summary of the presentation', null],
    ['Tell me about pandas', null],
    ['', null],
  ])('%j gives %s', (ask, kind) => {
    expect(detectExportRequest(ask)).toBe(kind);
  });
});

describe('cleanExportText', () => {
  it('keeps only the content after a file disclaimer', () => {
    const reply = "I can't create a PDF, but here's the text:\n\n# Notes\n\nThe plan.";
    expect(cleanExportText(reply)).toBe('# Notes\n\nThe plan.');
  });

  it('keeps the content of a first block that goes on after the colon', () => {
    expect(cleanExportText("I can't create a PDF file, but here is the text: The plan holds.")).toBe('The plan holds.');
  });

  it('drops chatter at both ends and keeps it in the middle', () => {
    const reply = [
      'I am unable to generate a PDF file directly.',
      'First part.',
      'You can copy this into a word processor.',
      'Last part.',
      "Let me know if you'd like it in a different format.",
    ].join('\n\n');
    expect(cleanExportText(reply)).toBe('First part.\n\nYou can copy this into a word processor.\n\nLast part.');
  });

  it('splits at dash rules and drops empty blocks', () => {
    expect(cleanExportText('a\n---\n\n\nb')).toBe('a\n\nb');
  });

  it('is empty for a reply of nothing but chatter', () => {
    expect(cleanExportText("I can't send files. Here's a [link](#) to the PDF.")).toBe('');
  });

  it.each([
    ['I have created a downloadable PDF file. Please click the link below.', true],
    ['Click here: [Download](#)', true],
    ['The document covers three points.', false],
    ['Word count: 120.', false],
  ])('%j is chatter: %s', (block, chatter) => {
    expect(isFileChatter(block)).toBe(chatter);
  });
});

describe('export file names', () => {
  it.each([
    ['Please make a PDF of the meeting notes', 'pdf', 'of-meeting-notes.pdf'],
    ['Save it as a PDF please', 'pdf', 'it.pdf'],
    ['pdf', 'pdf', 'Orvane-reply.pdf'],
    ['Turn the quarterly report into a PowerPoint deck', 'pptx', 'Turn-quarterly-report.pptx'],
    ['x'.repeat(80), 'docx', `${'x'.repeat(48)}.docx`],
  ] as const)('the card for %j is %j', (ask, kind, name) => {
    expect(cardName(ask, kind)).toBe(name);
  });

  it.each([
    [undefined, 'pdf', 'orvane-reply.pdf'],
    ['of-meeting-notes.pdf', 'pdf', 'of-meeting-notes.pdf'],
    ['notes.xlsx', 'docx', 'notes.docx'],
    ['../../etc/passwd', 'pdf', 'passwd.pdf'],
    ['C:\\dir\\Zeugnis für Anna.pdf', 'pdf', 'Zeugnis-für-Anna.pdf'],
    ['...', 'pdf', 'orvane-reply.pdf'],
    ['.hidden', 'pdf', 'orvane-reply.pdf'],
  ] as const)('the final name of %j is %j', (given, ext, name) => {
    expect(finalName(given, ext)).toBe(name);
  });
});

describe('exportFormatsFor', () => {
  it('offers Excel only with a table of two rows', () => {
    expect(exportFormatsFor('| a | b |\n|---|---|\n| 1 | 2 |')).toEqual(['pdf', 'docx', 'xlsx', 'pptx']);
    expect(exportFormatsFor('| a | b |')).toEqual(['pdf', 'docx', 'pptx']);
    expect(exportFormatsFor('plain')).toEqual(['pdf', 'docx', 'pptx']);
    expect(exportFormatsFor('  ')).toEqual([]);
  });
});

describe('latestExportText', () => {
  const user = (content: string) => ({ role: 'user' as const, content });
  const assistant = (content: string) => ({ role: 'assistant' as const, content });
  const CHATTER = "I can't create a PDF file, but here is the content you can copy into a word processor.";
  it.each([
    ['no reply yet', [user('Hello')], null],
    [
      'the latest reply as it is without a file ask',
      [user('Hi'), assistant('Old'), user('More'), assistant('New')],
      'New',
    ],
    [
      'a file ask keeps the content and drops the chatter',
      [user('Make it a PDF'), assistant(`${CHATTER}\n\nThe plan`)],
      'The plan',
    ],
    [
      'a reply of chatter alone hands over the earlier reply',
      [user('Plan a trip'), assistant('Day 1: Ghent'), user('Save it as a PDF please'), assistant(CHATTER)],
      'Day 1: Ghent',
    ],
    [
      'an empty latest reply gives the one before',
      [user('a'), assistant('Kept text'), user('b'), assistant('  ')],
      'Kept text',
    ],
    ['file chips do not make an ask', [user('[FILE:report.pdf]\nSummarize'), assistant('Summary')], 'Summary'],
  ])('%s', (_, messages, text) => {
    expect(latestExportText(messages)).toBe(text);
  });
});
