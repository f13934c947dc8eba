// The three ways reading a document can fail, each with the text the attach flow shows as is.
export type ExtractCode = 'unsupported' | 'empty' | 'failed';

export const MESSAGES: Readonly<Record<ExtractCode, string>> = Object.freeze({
  unsupported: "That file type isn't supported. Attach a TXT, PDF, or DOCX.",
  empty: "Orvane couldn't find readable text in that PDF. Nothing was sent.",
  failed: 'Could not read that file on this device. Nothing was sent.',
});

export class ExtractError extends Error {
  readonly code: ExtractCode;
  readonly userMessage: string;
  readonly cause?: unknown;

  constructor(code: ExtractCode, options: { cause?: unknown; message?: string } = {}) {
    const text = options.message ?? MESSAGES[code];
    super(text);
    this.name = 'ExtractError';
    this.code = code;
    this.userMessage = text;
    if (options.cause !== undefined) this.cause = options.cause;
  }
}
