// The attach flow: what one picked, pasted or dropped file becomes — a slot's attachment, the
// pending photo of the photo dialog, or a notice — decided from the chat's mode and model.
// Reading text from a photo, extraction and packing come in as ports, so the rules are tested
// without a page. The screen applies the outcome.
import type { AttachedFile, AttachOutcome, AttachSlot } from '../chat/ports';
import { cutAtCodePoint } from '../lib/code_points';
import { ExtractError, type ExtractCode } from './extract_errors';
import { isPhotoFile, type PackedPhoto } from './photos';

export const ATTACHED_TEXT_MAX = 40_000;

export type AttachContext = {
  slot: AttachSlot;
  kloak: boolean;
  /** An outside model is chosen in place of Orvane's own. */
  outsideModel: boolean;
};

export type AttachPorts = {
  /** Text read on the device from a photo; '' when there is none or reading failed. */
  readPhotoText(file: File): Promise<string>;
  packPhoto(file: File): Promise<PackedPhoto | { tooLarge: true }>;
  /** The document's text; rejects with an `ExtractError` when the file cannot be read. */
  extractText(file: File): Promise<string>;
};

/** Catalogue keys of the notices. */
export const ATTACH_NOTICES = Object.freeze({
  littleText: 'attach.photoLittleText',
  secondPhoto: 'attach.secondPhotoNeedsDirect',
  shrinkFailed: 'attach.shrinkFailed',
  photoUnreadable: 'attach.photoUnreadable',
});

/** The notice of each way reading a document fails, in the screen's language. */
export const DOCUMENT_FAILURE_KEYS: Readonly<Record<ExtractCode, string>> = Object.freeze({
  unsupported: 'attach.unsupported',
  empty: 'attach.noPdfText',
  failed: 'attach.readFailed',
});

// A failure that is no ExtractError (pdf.js did not load) reads as the file not being read.
const documentFailureKey = (error: unknown) =>
  DOCUMENT_FAILURE_KEYS[error instanceof ExtractError ? error.code : 'failed'];

const withText = (name: string, text: string): AttachedFile => ({
  name,
  text: cutAtCodePoint(text, ATTACHED_TEXT_MAX),
  extracted: { chars: text.length, pages: text.split('\f').length },
});

async function attachPhoto(file: File, context: AttachContext, ports: AttachPorts): Promise<AttachOutcome> {
  if (context.kloak) {
    const text = (await ports.readPhotoText(file).catch(() => '')).trim();
    if (text) return { kind: 'slot', slot: context.slot, file: withText(file.name, text) };
    if (context.outsideModel) return { kind: 'notice', key: ATTACH_NOTICES.littleText };
  }
  if (context.slot === 'second' && (context.kloak || context.outsideModel))
    return { kind: 'notice', key: ATTACH_NOTICES.secondPhoto };
  const packed = await ports.packPhoto(file);
  if ('tooLarge' in packed) return { kind: 'notice', key: ATTACH_NOTICES.shrinkFailed, emptySlot: context.slot };
  if (!context.kloak)
    return {
      kind: 'slot',
      slot: context.slot,
      file: { name: packed.name, text: '', image: { mime: packed.mime, data: packed.data } },
    };
  // Kloak Chat found no words: the photo stays here and the dialog offers Direct Chat.
  return { kind: 'photo-dialog', photo: packed };
}

export async function attachFile(file: File, context: AttachContext, ports: AttachPorts): Promise<AttachOutcome> {
  const photo = isPhotoFile(file);
  try {
    if (photo) return await attachPhoto(file, context, ports);
    return { kind: 'slot', slot: context.slot, file: withText(file.name, await ports.extractText(file)) };
  } catch (error) {
    if (photo) return { kind: 'notice', key: ATTACH_NOTICES.photoUnreadable, emptySlot: context.slot };
    return { kind: 'notice', key: documentFailureKey(error), emptySlot: context.slot };
  }
}
