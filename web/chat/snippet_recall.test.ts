import { describe, expect, it } from 'vitest';
import {
  RECALL_BLOCK_LIMIT,
  RECALL_HEADER,
  mergeSnippetNote,
  openChatSnippets,
  queryWords,
  type SnippetDocument,
} from './snippet_recall';

const doc = (id: string, ...texts: string[]): SnippetDocument => ({
  id,
  kind: 'chat',
  conversationMode: 'open_research',
  messages: texts.map((content, i) => ({ role: i % 2 ? 'assistant' : 'user', content })),
});

describe('snippet recall', () => {
  it('a query made only of stop words recalls nothing', () => {
    expect(queryWords('What is the, and how can I?')).toEqual([]);
    expect(openChatSnippets('What is the, and how can I?', [doc('a', 'What is the plan for the garden?')])).toEqual({
      snippets: [],
      brief: '',
    });
  });

  it('two documents whose best sentences score 5 and 8 give the 8 first', () => {
    // "garden" (3) + "my" (2) = 5; "garden" (3) + "roses" (3) + "my" (2) = 8.
    const five = doc('five', 'My garden is small and sunny.');
    const eight = doc('eight', 'My garden has roses along the fence.');
    const { snippets, brief } = openChatSnippets('roses for the garden', [five, eight]);
    expect(snippets).toEqual(['My garden has roses along the fence.', 'My garden is small and sunny.']);
    expect(brief).toBe('- My garden has roses along the fence.\n- My garden is small and sunny.');
  });

  it.each([
    ['another mode', { ...doc('k', 'The garden plan has tulips.'), conversationMode: 'protected' }],
    ['a review result', { ...doc('r', 'The garden plan has tulips.'), kind: 'deep_review' }],
    ['the open chat', doc('open', 'The garden plan has tulips.')],
    ['a picture refusal', doc('p', 'Orvane won’t make that garden picture for you.')],
    ['words about nudity', doc('n', 'A nude figure stands in the garden plan.')],
    ['words about minors', doc('m', 'The kids played in the garden plan all day.')],
    ['no shared word', doc('w', 'The weather was mild for a long while.')],
  ])('recalls nothing from %s', (_name, document) => {
    expect(openChatSnippets('garden plan', [document], { excludeId: 'open' }).snippets).toEqual([]);
  });

  it('a project that keeps its memory to itself recalls only its own chats', () => {
    const inside = doc('in', 'The garden plan has tulips.');
    const outside = doc('out', 'The garden plan has roses and a garden bench.');
    expect(openChatSnippets('garden plan', [inside, outside], { onlyIds: ['in'] }).snippets).toEqual([
      'The garden plan has tulips.',
    ]);
    expect(openChatSnippets('garden plan', [inside, outside]).snippets).toHaveLength(2);
  });

  it('children before "book" or "story" are allowed', () => {
    expect(openChatSnippets('garden story', [doc('b', 'A children story about a garden gnome.')]).snippets).toEqual([
      'A children story about a garden gnome.',
    ]);
  });

  it('a long sentence is cut to 180 characters with an ellipsis', () => {
    const long = `The garden ${'very '.repeat(60)}long sentence.`;
    const [snippet] = openChatSnippets('garden', [doc('l', long)]).snippets;
    expect(snippet).toHaveLength(180);
    expect(snippet.endsWith('…')).toBe(true);
  });

  it('takes at most three snippets and stops at the first that passes 900 characters', () => {
    const documents = ['a', 'b', 'c', 'd'].map((id) => doc(id, `Garden note ${id} ${'x'.repeat(100)}.`));
    expect(openChatSnippets('garden', documents).snippets).toHaveLength(3);
    expect(openChatSnippets('garden', documents, { maxChars: 250 }).snippets).toHaveLength(2);
  });

  it('the whole short text is the one candidate when no sentence is long enough', () => {
    expect(openChatSnippets('tulips', [doc('s', 'Tulips.')]).snippets).toEqual(['Tulips.']);
  });
});

describe('mergeSnippetNote', () => {
  const wire = [
    { role: 'user' as const, content: 'Hello' },
    { role: 'assistant' as const, content: 'Hi' },
  ];

  it('without a brief the messages are copied unchanged', () => {
    const merged = mergeSnippetNote(wire, '');
    expect(merged).toEqual(wire);
    expect(merged).not.toBe(wire);
  });

  it('puts a memory note first, or adds the block to the one there', () => {
    expect(mergeSnippetNote(wire, '- fact')[0]).toEqual({
      role: 'system',
      content: `Orvane memory: ${RECALL_HEADER}\n\n- fact`,
    });
    const noted = [{ role: 'system' as const, content: 'Orvane memory: earlier' }, ...wire];
    const merged = mergeSnippetNote(noted, '- fact');
    expect(merged).toHaveLength(3);
    expect(merged[0].content).toBe(`Orvane memory: earlier\n\n${RECALL_HEADER}\n\n- fact`);
    expect(noted[0].content).toBe('Orvane memory: earlier');
  });

  it('a block longer than 2,000 characters is cut in the middle of a snippet', () => {
    const brief = `- ${'a'.repeat(1000)}\n- ${'b'.repeat(1000)}`;
    const block = mergeSnippetNote(wire, brief)[0].content.slice('Orvane memory: '.length);
    expect(block).toHaveLength(RECALL_BLOCK_LIMIT);
    expect(block.endsWith('b')).toBe(true);
  });
});
