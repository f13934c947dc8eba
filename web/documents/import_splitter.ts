// Finds the elements of a conversations file's top-level array (or of the array under the key
// "conversations" of a top-level object) as text pieces arrive, without parsing the rest. Only
// strings, escapes and nesting depth are tracked; each object element is handed on as its text.
// Pure; one splitter per file.

export type SplitterEvents = {
  element(text: string): void;
  /** An element over the limit: its text is not kept. */
  tooLarge(): void;
  /** A value of the array that is not an object. */
  notObject(): void;
};

export type ElementSplitter = {
  push(text: string): void;
  /** True once the array has closed: the rest of the file need not be read. */
  readonly closed: boolean;
  /** Whether an array of elements was found at all. */
  readonly foundArray: boolean;
};

const QUOTE = 0x22;
const BACKSLASH = 0x5c;
const OPEN_BRACE = 0x7b;
const CLOSE_BRACE = 0x7d;
const OPEN_BRACKET = 0x5b;
const CLOSE_BRACKET = 0x5d;
const COLON = 0x3a;
const COMMA = 0x2c;

const isSpace = (c: number) => c === 0x20 || c === 0x0a || c === 0x0d || c === 0x09 || c === 0xfeff;

type Phase = 'start' | 'object' | 'array' | 'closed';

export function createElementSplitter(events: SplitterEvents, maxElementChars: number): ElementSplitter {
  let phase: Phase = 'start';
  let foundArray = false;
  // Shared string tracking, for whatever is being walked.
  let inString = false;
  let escaped = false;
  // The top-level object: its depth, whether a key is expected, the last key read.
  let depth = 0;
  let expectKey = false;
  let keyText: string[] | null = null;
  let lastKey = '';
  // The array: depth inside the current element (0 between elements).
  let elementDepth = 0;
  let skipping = false;
  let element: string[] = [];
  let elementLength = 0;
  let elementTooLarge = false;
  let firstChar = 0;

  function keep(text: string, from: number, to: number) {
    if (skipping || elementTooLarge || to <= from) return;
    elementLength += to - from;
    if (elementLength > maxElementChars) {
      elementTooLarge = true;
      element = [];
      return;
    }
    element.push(text.slice(from, to));
  }

  function finishElement() {
    if (skipping) events.notObject();
    else if (elementTooLarge) events.tooLarge();
    else events.element(element.join(''));
    element = [];
    elementLength = 0;
    elementTooLarge = false;
    skipping = false;
  }

  // Walks the top-level object until the value of "conversations" opens as an array.
  function walkObject(text: string, i: number): number {
    for (; i < text.length; i += 1) {
      const c = text.charCodeAt(i);
      if (inString) {
        if (escaped) escaped = false;
        else if (c === BACKSLASH) escaped = true;
        else if (c === QUOTE) {
          inString = false;
          if (keyText) {
            lastKey = keyText.join('');
            keyText = null;
          }
          continue;
        }
        if (keyText && keyText.length < 16) keyText.push(text[i]);
        continue;
      }
      if (c === QUOTE) {
        inString = true;
        keyText = depth === 1 && expectKey ? [] : null;
        continue;
      }
      if (depth === 1 && c === COLON) {
        expectKey = false;
        continue;
      }
      if (depth === 1 && c === COMMA) {
        expectKey = true;
        continue;
      }
      if (c === OPEN_BRACKET && depth === 1 && !expectKey && lastKey === 'conversations') {
        phase = 'array';
        foundArray = true;
        return i + 1;
      }
      if (c === OPEN_BRACE || c === OPEN_BRACKET) depth += 1;
      else if (c === CLOSE_BRACE || c === CLOSE_BRACKET) {
        depth -= 1;
        if (depth <= 0) {
          phase = 'closed';
          return text.length;
        }
      }
    }
    return i;
  }

  function walkArray(text: string, i: number): number {
    let from = elementDepth > 0 ? i : -1;
    for (; i < text.length; i += 1) {
      const c = text.charCodeAt(i);
      if (elementDepth === 0) {
        if (isSpace(c) || c === COMMA) continue;
        if (c === CLOSE_BRACKET) {
          phase = 'closed';
          return text.length;
        }
        elementDepth = 1;
        skipping = c !== OPEN_BRACE;
        firstChar = c;
        from = i;
        if (c === QUOTE) {
          inString = true;
          continue;
        }
        if (c === OPEN_BRACE || c === OPEN_BRACKET) continue;
        // A bare number, true, false or null: read to its end.
        skipping = true;
        continue;
      }
      if (inString) {
        if (escaped) escaped = false;
        else if (c === BACKSLASH) escaped = true;
        else if (c === QUOTE) {
          inString = false;
          if (skipping && elementDepth === 1 && firstChar === QUOTE) {
            elementDepth = 0;
            finishElement();
          }
        }
        continue;
      }
      if (c === QUOTE) inString = true;
      else if (c === OPEN_BRACE || c === OPEN_BRACKET) elementDepth += 1;
      else if (c === CLOSE_BRACE || c === CLOSE_BRACKET) {
        if (skipping && elementDepth === 1 && firstChar !== OPEN_BRACKET) {
          // A bare value ended by the array's close.
          elementDepth = 0;
          finishElement();
          phase = 'closed';
          return text.length;
        }
        elementDepth -= 1;
        if (elementDepth === 0) {
          keep(text, from, i + 1);
          finishElement();
          from = -1;
        }
      } else if (skipping && elementDepth === 1 && (c === COMMA || isSpace(c))) {
        if (firstChar !== OPEN_BRACKET && firstChar !== QUOTE) {
          elementDepth = 0;
          finishElement();
          from = -1;
        }
      }
    }
    if (elementDepth > 0 && from >= 0 && !skipping) keep(text, from, text.length);
    return i;
  }

  function push(text: string) {
    let i = 0;
    while (i < text.length && phase !== 'closed') {
      if (phase === 'start') {
        const c = text.charCodeAt(i);
        i += 1;
        if (isSpace(c)) continue;
        if (c === OPEN_BRACKET) {
          phase = 'array';
          foundArray = true;
        } else if (c === OPEN_BRACE) {
          phase = 'object';
          depth = 1;
          expectKey = true;
        } else phase = 'closed';
      } else if (phase === 'object') i = walkObject(text, i);
      else i = walkArray(text, i);
    }
  }

  return {
    push,
    get closed() {
      return phase === 'closed';
    },
    get foundArray() {
      return foundArray;
    },
  };
}
