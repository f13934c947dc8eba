import { describe, expect, it } from 'vitest';
import {
  PictureQuestionLog,
  candidatePhoto,
  carriedPhoto,
  expectsPicture,
  imageOfPicture,
  madePictures,
  pictureLinkKind,
  pictureWaitEndAnnouncement,
  pictureWaitShows,
  storedPictureToReuse,
  suggestionPhoto,
  type HistoryEntry,
} from './picture';
import type { ChatImage } from './chat_types';

const data = 'A'.repeat(40);
const png = `data:image/png;base64,${data}`;
const made = `Here it is.\n\n![Photo](${png})`;
const sent: ChatImage = { mime: 'image/jpeg', data: 'B'.repeat(40) };

describe('expectsPicture', () => {
  it.each([
    ['Draw a picture of a lighthouse', undefined, undefined, false, true],
    ['Hey, could you please make me a poster for the bake sale?', undefined, undefined, false, true],
    ['I want you to create a detailed watercolour illustration of Rome', undefined, undefined, false, true],
    ['Make a list of ten things to pack for a trip and a photo', undefined, undefined, false, false],
    ['She said "draw a picture of me" yesterday. What did she mean?', undefined, undefined, false, false],
    ['Explain how images are compressed', undefined, undefined, false, false],
    ['First line.\nPaint portraits of my two cats', undefined, undefined, false, true],
    ['Make it darker', made, 'Draw a cat picture', false, true],
    ['Make it darker', 'The capital is Paris.', 'Draw a picture of a cat', false, true],
    ['Make it darker', 'The capital is Paris.', 'What is the capital?', false, false],
    ['Can you make it darker?', made, 'Draw a picture of a cat', false, false],
    ['Try again', made, undefined, false, true],
    ['Remove the man in the back', undefined, undefined, true, true],
    ['Put a hat on my dog', undefined, undefined, true, true],
    ['Take the car out', undefined, undefined, true, true],
    ['What would I look like with short hair', undefined, undefined, true, true],
    ['How do I make this photo look better in Lightroom', undefined, undefined, true, false],
    ['What is written on this sign?', undefined, undefined, true, false],
  ] as const)('%j after %j / %j (photo %s) -> %s', (text, answer, user, photo, expected) => {
    expect(expectsPicture(text, answer, user, photo)).toBe(expected);
  });
});

describe('picture links', () => {
  it.each([
    ['orvane-made:orvane-made-0af9.png', 'made'],
    ['orvane-made:orvane-made-xyz.png', undefined],
    [png, 'inline'],
    ['data:image/png;base64,AA', undefined],
    ['data:image/gif;base64,' + data, undefined],
    ['https://img.example/a.png', 'web'],
    ['http://img.example/a.png', undefined],
  ])('%s is %s', (target, kind) => expect(pictureLinkKind(target)).toBe(kind));

  it('lists made and inline pictures, and takes only packable data', () => {
    expect(
      madePictures(`A ![Photo](https://x.example/a.png) ![Photo](orvane-made:orvane-made-ab.jpg) ![Photo](${png})`),
    ).toEqual(['orvane-made:orvane-made-ab.jpg', png]);
    expect(imageOfPicture(png)).toEqual({ mime: 'image/png', data });
    expect(imageOfPicture('orvane-made:orvane-made-ab.jpg')).toBeUndefined();
    expect(imageOfPicture(`data:image/jpeg;base64,${'C'.repeat(4_666_669)}`)).toBeUndefined();
  });

  it.each([
    ['a GIF', `data:image/gif;base64,${data}`],
    ['a header longer than 40 characters', `data:image/png;charset=utf-8;name=${'x'.repeat(30)};base64,${data}`],
    ['data outside the Base64 alphabet', `data:image/jpeg;base64,${'@'.repeat(40)}`],
  ])('takes no picture from %s', (_case, url) => expect(imageOfPicture(url)).toBeUndefined());
});

describe('photo reuse', () => {
  const photosAt = (shelf: Record<number, ChatImage[]>) => (i: number) => shelf[i] ?? [];
  const editAsked: HistoryEntry[] = [
    { role: 'user', content: 'Remove the lamp from this photo' },
    { role: 'assistant', content: 'I removed it, but the result came back as text only.' },
  ];
  const made2: HistoryEntry[] = [
    { role: 'user', content: 'Draw a picture of a fox' },
    { role: 'assistant', content: `![Photo](data:image/png;base64,${'D'.repeat(40)})\n\n![Photo](${png})` },
  ];

  it.each([
    {
      name: 'the last made picture of the answer',
      text: 'Add a red scarf',
      history: made2,
      shelf: {},
      carried: { kind: 'made', target: png },
    },
    {
      name: 'the single photo of an edit ask',
      text: 'Now make the wall blue as well and remove the chair',
      history: editAsked,
      shelf: { 0: [sent] },
      carried: { kind: 'sent', index: 0 },
    },
    {
      name: 'nothing for two photos',
      text: 'Remove the chair',
      history: editAsked,
      shelf: { 0: [sent, sent] },
      carried: undefined,
    },
    {
      name: 'nothing for a question',
      text: 'Can you remove the chair?',
      history: made2,
      shelf: {},
      carried: undefined,
    },
    {
      name: 'nothing for a new picture',
      text: 'Draw a picture of a fox and add a scarf',
      history: made2,
      shelf: {},
      carried: undefined,
    },
    {
      name: 'nothing for a merge',
      text: 'Combine them and add a frame',
      history: made2,
      shelf: {},
      carried: undefined,
    },
    {
      name: 'nothing after a refusal',
      text: 'Add a scarf',
      history: [made2[0], { role: 'assistant', content: "Orvane won't make that picture." }],
      shelf: { 0: [sent] },
      carried: undefined,
    },
    {
      name: 'nothing when the earlier ask was a question',
      text: 'Remove the chair',
      history: [{ role: 'user', content: 'What is this?' }, editAsked[1]],
      shelf: { 0: [sent] },
      carried: undefined,
    },
  ] as { name: string; text: string; history: HistoryEntry[]; shelf: Record<number, ChatImage[]>; carried?: object }[])(
    'carries $name',
    ({ text, history, shelf, carried }) => {
      const found = carriedPhoto(text, history, photosAt(shelf));
      if (carried) expect(found).toMatchObject(carried);
      else expect(found).toBeUndefined();
    },
  );

  it('offers the last made picture, else the single earlier photo, as the edit candidate', () => {
    expect(candidatePhoto('Is it night?', made2, photosAt({}))).toMatchObject({ kind: 'made', target: png });
    expect(candidatePhoto('Is it night?', editAsked, photosAt({ 0: [sent] }))).toEqual({
      kind: 'sent',
      index: 0,
      image: sent,
    });
    expect(candidatePhoto('   ', made2, photosAt({}))).toBeUndefined();
    expect(candidatePhoto('Is it night?', [editAsked[0]], photosAt({ 0: [sent] }))).toBeUndefined();
  });

  // A picture kept in the store comes back into the reply as an "orvane-made:" link.
  it.each([
    ['the kept picture is carried and offered', png, { kind: 'made', image: { mime: 'image/png', data } }],
    ['a picture the store lacks is neither', undefined, undefined],
  ])('a stored made picture: %s', (_name, stored, expected) => {
    const target = 'orvane-made:orvane-made-0123456789abcdef0123456789abcdef.png';
    const history: HistoryEntry[] = [
      { role: 'user', content: 'Draw a fox' },
      { role: 'assistant', content: `Here it is.\n\n![Photo](${target})` },
    ];
    expect(storedPictureToReuse(history)).toBe(target);
    const lookup = (wanted: string) => (wanted === target ? stored : undefined);
    const carried = carriedPhoto('Add a scarf', history, photosAt({}), lookup);
    const candidate = candidatePhoto('Is it night?', history, photosAt({}), lookup);
    if (expected) {
      expect(carried).toMatchObject({ ...expected, target });
      expect(candidate).toMatchObject({ ...expected, target });
    } else {
      expect(carried).toBeUndefined();
      expect(candidate).toBeUndefined();
    }
    expect(storedPictureToReuse([history[0], { role: 'assistant', content: made }])).toBeUndefined();
  });

  it('a tapped suggestion of a picture question carries the photo it was about', () => {
    const log = new PictureQuestionLog();
    const ask = 'Which style do you want?\n::ask\nDo you want me to compare two styles?';
    const history: HistoryEntry[] = [
      { role: 'user', content: 'Turn this into art' },
      { role: 'assistant', content: ask },
      { role: 'user', content: 'hm' },
      { role: 'assistant', content: 'Tell me more about the style.' },
    ];
    log.record('c', ask);
    log.record('c', 'Tell me more about the style.');
    const shelf = photosAt({ 0: [sent] });
    expect(suggestionPhoto('Compare two styles.', 'c', history, shelf, log)).toEqual({
      kind: 'sent',
      index: 0,
      image: sent,
    });
    expect(suggestionPhoto('Something else entirely', 'c', history, shelf, log)).toBeUndefined();
    expect(suggestionPhoto('Compare two styles.', 'other', history, shelf, log)).toBeUndefined();
    // The in-between picture question had a photo of its own: the older answer is not reached.
    expect(
      suggestionPhoto('Compare two styles.', 'c', history, photosAt({ 0: [sent], 2: [sent] }), log),
    ).toBeUndefined();
  });
});

describe('picture wait', () => {
  it.each([
    [true, '', true],
    [true, 'Her', true],
    [true, 'Here it is:', true],
    [true, 'I can’t', false],
    [false, '', false],
  ])('expected %s, reply %j -> %s', (expected, reply, shows) => expect(pictureWaitShows(expected, reply)).toBe(shows));

  it.each([
    [true, made, 'picture.wait.stopped'],
    [false, made, 'picture.wait.ready'],
    [false, 'I could not make that.', 'picture.wait.replied'],
  ])('cancelled %s -> %s', (cancelled, answer, line) =>
    expect(pictureWaitEndAnnouncement(cancelled, answer)).toBe(line),
  );
});
