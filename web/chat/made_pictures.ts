// Names and links of the pictures the assistant made, as chat records carry them. Pure.

const madeName = /^orvane-made-[0-9a-f]{32}\.(?:png|jpg)$/;

/** "orvane-made-" + 32 lower-case hexadecimal digits + ".png" or ".jpg". */
export function isMadePictureName(value: unknown): value is string {
  return typeof value === 'string' && madeName.test(value);
}

export const madePictureLink = (name: string): string => `![Photo](orvane-made:${name})`;

/** Stands in a stored text for an inline picture that is not kept. */
export const PICTURE_NOT_KEPT = 'The picture isn’t kept on this computer. Use Save on a picture to keep a copy.';

/** The last valid "(orvane-made:<name>)" link of a text. */
export function lastMadePictureIn(text: string): string | undefined {
  let last: string | undefined;
  for (const match of text.matchAll(/\(orvane-made:([^)\s]*)\)/g)) if (isMadePictureName(match[1])) last = match[1];
  return last;
}

/** The picture of a chat: the last made-picture link of the last assistant message holding one. */
export function lastMadePicture(history: readonly { role: string; content: string }[]): string | undefined {
  for (let i = history.length - 1; i >= 0; i -= 1) {
    const message = history[i];
    if (message.role === 'assistant' && message.content.includes('orvane-made:'))
      return lastMadePictureIn(message.content);
  }
  return undefined;
}

// An inline image link whose target is a data URL; the alt text holds no "]".
export const inlineImageLink = /!\[[^\]]*\]\(data:image\/[a-z+.-]+;base64,[A-Za-z0-9+/=\s]*\)/g;

/** The text without its inline data-URL images. */
export function withoutInlineImages(text: string): string {
  return text.replace(inlineImageLink, '');
}
