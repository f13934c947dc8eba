// The documents' side of the chat engine's files port: attaching with extraction and photo
// packing, the export card and menu of a reply, and the whole chat as a PDF. Extraction and the
// writers load lazily, the first time they are needed.
import type { FilesPort } from '../chat/ports';
import { openDownloadsFolder, readImageText, saveBlobDownload } from '../shell/index';
import { attachFile } from './attach_flow';
import { readDocxInWorker } from './docx_worker';
import { ExportCard } from './ExportCard';
import { ExportMenu } from './ExportMenu';
import {
  cardName,
  cleanExportText,
  detectExportRequest,
  exportFormatsFor,
  latestExportText,
  replyExportText,
  type ExportKind,
} from './export_request';
import { canvasCodec, readDataUrl } from './photo_codec';
import type { ImportHandoff } from './import_handoff';
import { dropAction, packPhoto, pasteChoice } from './photos';
import { makeThumbnail } from './thumbnail';

async function extractText(file: File): Promise<string> {
  const [extract, worker] = await Promise.all([import('./extract'), import('pdfjs-dist/build/pdf.worker.min.mjs?url')]);
  extract.setPdfWorkerSrc(worker.default);
  const bytes = new Uint8Array(await file.arrayBuffer());
  return (
    await extract.extractDocumentText({ name: file.name, type: file.type, bytes }, { readDocx: readDocxInWorker })
  ).text;
}

async function exportKind(kind: ExportKind, text: string, name?: string): Promise<string | null> {
  const { exportReply, pagePdfFonts } = await import('./export_file');
  return exportReply({ save: saveBlobDownload, pdfFonts: pagePdfFonts }, kind, text, name);
}

/** `handoff`: where export files dropped on the window go, for the import panel. */
export function createFilesPort(handoff: ImportHandoff): FilesPort {
  return {
    attach: (file, context) =>
      attachFile(file, context, {
        readPhotoText: (photo) => readImageText(photo).catch(() => ''),
        packPhoto: (photo) => packPhoto(photo, canvasCodec, readDataUrl),
        extractText,
      }),
    dropAction(files) {
      const action = dropAction(files);
      if (action.kind !== 'import') return action;
      handoff.handOff(action.files);
      return { kind: 'import' };
    },
    pasteChoice: (files) => pasteChoice(files),
    thumbnail: (image) => makeThumbnail(image),
    replyExport({ ask, reply, previous, kloak, onSaved }) {
      const kind = detectExportRequest(ask);
      if (!kind) return null;
      const shown = cleanExportText(reply);
      const text = replyExportText(ask, reply, previous);
      const name = cardName(ask, kind);
      return {
        shown,
        card: (
          <ExportCard
            kind={kind}
            name={name}
            kloak={kloak}
            onSave={async () => {
              const stored = await exportKind(kind, text, name);
              if (stored !== null) onSaved?.(stored);
              return stored;
            }}
          />
        ),
      };
    },
    exportMenu({ reply, onFailed, onClose, onSaved }) {
      return (
        <ExportMenu
          formats={exportFormatsFor(reply)}
          onPick={async (kind) => {
            onClose();
            const stored = await exportKind(kind, reply);
            if (stored !== null) onSaved?.(stored);
            return stored !== null;
          }}
          onFailed={onFailed}
        />
      );
    },
    async exportLatestReply(format, messages) {
      const text = latestExportText(messages);
      return text === null ? null : exportKind(format, text);
    },
    async exportChat(messages) {
      const { exportChatPdf, pagePdfFonts } = await import('./export_file');
      return exportChatPdf({ save: saveBlobDownload, pdfFonts: pagePdfFonts }, messages);
    },
    openDownloads: () => openDownloadsFolder(),
  };
}
