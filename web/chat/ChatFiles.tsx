// The main chat screen's files: the composer's two attachment slots, the hidden file input that
// the menu command "attach" opens, drag and drop, the Kloak photo dialog, and the menu command
// "export-pdf". The reading and writing of files is the files port's; this only draws.
import { useCallback, useEffect, useRef, useState, type ClipboardEvent, type ReactElement } from 'react';
import { translate } from '../i18n/index';
import { onNativeEvent } from '../shell/index';
import { ModalCard } from './ModalCard';
import { chooseAttachSlot, placeAttachment, type AttachSlots } from './attach_slots';
import type { AttachedFile, AttachOutcome, ChatTranscriptLine, FilesPort, PendingPhoto } from './ports';
import { fileBadge, shortFileName } from './prompt';
import { bindThumbs, emptyThumbs, holdThumb, switchConversation, type Thumbnail } from './sent_thumbs';
import type { ExportFormat } from './slash_commands';
import type { PickerKind } from './Composer';
import { DialogActions } from '../widgets/DialogActions';

export const ACCEPT_LIST =
  '.txt,.pdf,.docx,image/*,text/plain,application/pdf,application/vnd.openxmlformats-officedocument.wordprocessingml.document,image/png,image/jpeg,image/heic,image/webp,image/gif';

export type ChatFiles = {
  attachments: AttachedFile[];
  reading: boolean;
  notice: string | undefined;
  // The name the latest export was stored under in Downloads, until another notice or chat.
  saved: string | undefined;
  // An export from a reply's card or menu was stored under the name.
  announceSaved(name: string): void;
  // Shows the Downloads folder; when it cannot be, the notice says so.
  openDownloads(): void;
  pendingPhoto: PendingPhoto | undefined;
  // The file picker: every attachable file, or photos from the library or the camera.
  openPicker(kind?: PickerKind): void;
  // The composer's paste: a pasted photo or document is attached instead of pasted as text.
  onPaste(event: ClipboardEvent): void;
  // The composer's export of the latest reply.
  exportLatest(format: ExportFormat): void;
  // The whole chat as a PDF in Downloads (the menu bar's and the conversation menu's export).
  exportChat(): void;
  // The thumbnails of sent photos, by the index of the message that carried them.
  thumbs: Readonly<Record<number, Thumbnail>>;
  remove(index: number): void;
  clear(): void;
  sendPhoto(): void;
  dropPhoto(): void;
  input: ReactElement;
  overlay: ReactElement | null;
};

const noticeText = (outcome: AttachOutcome) => (outcome.kind === 'notice' ? translate(outcome.key) : undefined);

export function useChatFiles(input: {
  files: FilesPort;
  kloak: boolean;
  // An outside model is chosen: a photo without words is not attached in Kloak Chat, nor a
  // second photo in either mode.
  outsideModel: boolean;
  busy: boolean;
  messages: readonly ChatTranscriptLine[];
  // The open conversation and its thread as drawn, which the thumbnails follow.
  conversationId: string;
  history: readonly { role: string; content: string }[];
  /** Chat-history archives were dropped: the files port has them for the import. */
  onImport?: () => void;
}): ChatFiles {
  const { files, kloak, outsideModel, busy } = input;
  const [slots, setSlotsState] = useState<AttachSlots>({ first: null, second: null });
  // What the slots hold now, also between a change and the next draw: a file whose reading ends
  // after a send cleared the slots is placed among the cleared ones, not those it began with.
  const slotsNow = useRef<AttachSlots>(slots);
  const setSlots = useCallback((next: AttachSlots | ((current: AttachSlots) => AttachSlots)) => {
    slotsNow.current = typeof next === 'function' ? next(slotsNow.current) : next;
    setSlotsState(slotsNow.current);
  }, []);
  const [reading, setReading] = useState(false);
  const [notice, setNoticeText] = useState<string>();
  const [saved, setSaved] = useState<string>();
  // One notice at a time: a new one replaces the saved-to-Downloads line.
  const setNotice = useCallback((text: string | undefined) => {
    setNoticeText(text);
    if (text) setSaved(undefined);
  }, []);
  const announceSaved = useCallback((name: string) => {
    setNoticeText(undefined);
    setSaved(name);
  }, []);
  const [pendingPhoto, setPendingPhoto] = useState<PendingPhoto>();
  const [dragDepth, setDragDepth] = useState(0);
  const field = useRef<HTMLInputElement>(null);
  const messages = useRef(input.messages);
  messages.current = input.messages;
  const [thumbState, setThumbState] = useState(() => emptyThumbs(input.conversationId));
  const conversation = useRef(input.conversationId);
  conversation.current = input.conversationId;
  const historyLength = useRef(input.history.length);
  historyLength.current = input.history.length;
  // Each slot counts its requests: only its latest thumbnail counts, and only in its conversation.
  const thumbRequests = useRef({ first: 0, second: 0 });
  const requestThumb = useCallback(
    (slot: 'first' | 'second', file: AttachedFile) => {
      if (!file.image) return;
      const request = ++thumbRequests.current[slot];
      const asked = conversation.current;
      const after = historyLength.current;
      void files.thumbnail(file.image).then((thumb) => {
        if (!thumb || request !== thumbRequests.current[slot] || asked !== conversation.current) return;
        setThumbState((state) => holdThumb(state, slot, thumb, file.name, after));
      });
    },
    [files],
  );
  useEffect(() => setSaved(undefined), [input.conversationId]);
  useEffect(() => {
    setThumbState((state) =>
      bindThumbs(
        state.conversationId === input.conversationId ? state : switchConversation(state, input.conversationId),
        input.history,
      ),
    );
  }, [input.conversationId, input.history]);
  const onImport = useRef(input.onImport);
  onImport.current = input.onImport;

  const attach = useCallback(
    async (file: File) => {
      if (busy || reading) return;
      const slot = chooseAttachSlot(Boolean(slotsNow.current.first));
      setReading(true);
      const outcome = await files.attach(file, { slot, kloak, outsideModel });
      setReading(false);
      setNotice(noticeText(outcome));
      if (outcome.kind === 'slot') {
        const placed = placeAttachment(slotsNow.current, outcome.slot, outcome.file);
        if (placed.kind === 'duplicate') {
          setNotice(translate('attach.duplicate', { name: placed.name }));
          return;
        }
        if (placed.replaced) setNotice(translate('attach.replacedSecond', { name: placed.replaced }));
        requestThumb(outcome.slot, outcome.file);
        setPendingPhoto(undefined);
        setSlots(placed.slots);
      } else if (outcome.kind === 'photo-dialog') {
        setPendingPhoto(outcome.photo);
        setSlots({ first: null, second: null });
      } else if (outcome.emptySlot) {
        const empty = outcome.emptySlot;
        setSlots((s) => (empty === 'first' ? { first: s.second, second: null } : { ...s, second: null }));
      }
    },
    [busy, reading, files, kloak, outsideModel, requestThumb, setNotice, setSlots],
  );

  const exportChat = useCallback(
    () =>
      void files.exportChat(messages.current).then((stored) => {
        if (stored === null) setNotice(translate('export.failed'));
        else announceSaved(stored);
      }),
    [files, setNotice, announceSaved],
  );
  // The menu bar's file commands; "Attach…" does nothing while a message is being sent.
  const busyNow = useRef(busy);
  busyNow.current = busy;
  useEffect(
    () =>
      onNativeEvent((message) => {
        if (message.type !== 'menu') return;
        if (message.id === 'attach' && !busyNow.current && field.current) {
          field.current.accept = ACCEPT_LIST;
          field.current.removeAttribute('capture');
          field.current.click();
        }
        if (message.id === 'export-pdf') exportChat();
      }),
    [exportChat],
  );

  // Drops on the window; only drags that carry files count.
  useEffect(() => {
    const carriesFiles = (event: DragEvent) => Boolean(event.dataTransfer?.types.includes('Files'));
    const enter = (event: DragEvent) => {
      if (carriesFiles(event)) setDragDepth((d) => d + 1);
    };
    const leave = (event: DragEvent) => {
      if (carriesFiles(event)) setDragDepth((d) => Math.max(0, d - 1));
    };
    const over = (event: DragEvent) => {
      if (!carriesFiles(event)) return;
      event.preventDefault();
      if (event.dataTransfer) event.dataTransfer.dropEffect = 'copy';
    };
    const drop = (event: DragEvent) => {
      if (!carriesFiles(event)) return;
      event.preventDefault();
      setDragDepth(0);
      const action = files.dropAction([...(event.dataTransfer?.files ?? [])]);
      if (action.kind === 'import') onImport.current?.();
      if (busy) return;
      if (action.kind === 'attach') void attach(action.file);
      else if (action.kind === 'unsupported') setNotice(translate('attach.unsupported'));
    };
    globalThis.addEventListener('dragenter', enter);
    globalThis.addEventListener('dragleave', leave);
    globalThis.addEventListener('dragover', over);
    globalThis.addEventListener('drop', drop);
    return () => {
      globalThis.removeEventListener('dragenter', enter);
      globalThis.removeEventListener('dragleave', leave);
      globalThis.removeEventListener('dragover', over);
      globalThis.removeEventListener('drop', drop);
    };
  }, [attach, busy, files, setNotice]);

  useEffect(() => {
    document.querySelector('.chat-screen')?.classList.toggle('drop-over', dragDepth > 0);
  }, [dragDepth]);

  return {
    attachments: [slots.first, slots.second].filter((f): f is AttachedFile => f !== null),
    reading,
    notice,
    saved,
    announceSaved,
    openDownloads: () =>
      void files.openDownloads().then((shown) => {
        if (!shown) setNotice(translate('export.openFolderFailed'));
      }),
    pendingPhoto,
    openPicker: (kind = 'files') => {
      const input = field.current;
      if (!input || busy) return;
      input.accept = kind === 'files' ? ACCEPT_LIST : 'image/*';
      if (kind === 'camera') input.setAttribute('capture', 'environment');
      else input.removeAttribute('capture');
      input.click();
    },
    onPaste: (event) => {
      if (busy || reading) return;
      const data = event.clipboardData;
      const pasted = [...(data?.files ?? [])];
      const listed = pasted.length
        ? pasted
        : [...(data?.items ?? [])].filter((i) => i.kind === 'file').flatMap((i) => i.getAsFile() ?? []);
      const file = files.pasteChoice(listed);
      if (!file) return;
      event.preventDefault();
      void attach(file);
    },
    exportChat,
    exportLatest: (format) =>
      void files.exportLatestReply(format, messages.current).then((stored) => {
        if (stored === null) setNotice(translate('export.failed'));
        else announceSaved(stored);
      }),
    remove: (index) =>
      setSlots((s) => (index === 0 ? { first: s.second, second: null } : { first: s.first, second: null })),
    clear: () => setSlots({ first: null, second: null }),
    thumbs: thumbState.thumbs,
    sendPhoto: () => {
      if (!pendingPhoto) return;
      const photo: AttachedFile = {
        name: pendingPhoto.name,
        text: '',
        image: { mime: pendingPhoto.mime, data: pendingPhoto.data },
      };
      requestThumb('first', photo);
      setSlots((s) => ({ first: photo, second: s.second }));
      setPendingPhoto(undefined);
      setNotice(undefined);
    },
    dropPhoto: () => {
      setPendingPhoto(undefined);
      setNotice(undefined);
    },
    input: (
      <input
        ref={field}
        type="file"
        className="visually-hidden"
        tabIndex={-1}
        aria-hidden="true"
        accept={ACCEPT_LIST}
        onChange={(event) => {
          const file = event.target.files?.[0];
          // Reset, so the same file can be chosen again.
          event.target.value = '';
          if (file) void attach(file);
        }}
      />
    ),
    overlay:
      dragDepth > 0 ? (
        <div className="drop-overlay" aria-hidden="true">
          {translate('attach.dropHint')}
        </div>
      ) : null,
  };
}

export function AttachmentChips({
  files,
  reading = false,
  onRemove,
}: {
  files: readonly AttachedFile[];
  reading?: boolean;
  onRemove: (i: number) => void;
}) {
  if (files.length === 0 && !reading) return null;
  return (
    <div className="file-list">
      {reading && (
        <span className="file-card reading" role="status">
          <span className="file-name">{translate('attach.reading')}</span>
        </span>
      )}
      {files.map((file, index) => (
        <span key={`${index}-${file.name}`} className="file-card">
          <span className="file-badge">{fileBadge(file.name).badge}</span>
          <span className="file-name" title={file.name}>
            {shortFileName(file.name)}
          </span>
          <button
            type="button"
            className="file-remove icon-btn"
            aria-label={translate('attach.remove', { name: file.name })}
            onClick={() => onRemove(index)}
          >
            ×
          </button>
        </span>
      ))}
    </div>
  );
}

export function PhotoDialog({
  kloak,
  onSend,
  onOpenDirect,
  onRemove,
  onHowItWorks,
}: {
  kloak: boolean;
  onSend: () => void;
  onOpenDirect: () => void;
  onRemove: () => void;
  // "How image analysis works", which the screen opens as a sheet of its own.
  onHowItWorks?: () => void;
}) {
  return (
    <ModalCard
      labelId="photo-dialog-title"
      title={translate(kloak ? 'attach.vision.kloakTitle' : 'attach.vision.directTitle')}
      dismissOnScrim
      onDismiss={onRemove}
    >
      <p className="or-body">{translate(kloak ? 'attach.vision.kloakBody' : 'send.photoVision')}</p>
      <p className="or-note">{translate(kloak ? 'attach.vision.kloakNote' : 'attach.sentNotKept')}</p>
      {onHowItWorks && (
        <button type="button" className="link-btn" onClick={onHowItWorks}>
          {translate('privacy.analyze.howTitle')}
        </button>
      )}
      <DialogActions
        cancel={{ label: translate('attach.vision.remove'), onClick: onRemove }}
        confirm={{
          label: translate(kloak ? 'attach.vision.openDirect' : 'attach.vision.send'),
          autoFocus: true,
          onClick: kloak ? onOpenDirect : onSend,
        }}
      />
    </ModalCard>
  );
}

// "How image analysis works": what happens to a picture in either mode.
export function ImageAnalysisSheet({ onClose }: { onClose: () => void }) {
  return (
    <ModalCard
      labelId="image-analysis-title"
      title={translate('privacy.analyze.howTitle')}
      frameClassName="sheet"
      onDismiss={onClose}
    >
      {translate('privacy.analyze.howBody')
        .split(/\n+/)
        .map((paragraph) => (
          <p key={paragraph} className="or-body">
            {paragraph}
          </p>
        ))}
      <div className="or-actions">
        <button type="button" className="or-go" autoFocus onClick={onClose}>
          {translate('common.close')}
        </button>
      </div>
    </ModalCard>
  );
}
