// The main chat screen: the rail, the header, the thread and the dock with the composer.
import { memo, useCallback, useEffect, useMemo, useRef, useState, useSyncExternalStore, type ReactNode } from 'react';
import { macTexts, translate, useLanguageRevision } from '../i18n/index';
import { onNativeEvent } from '../shell/bridge';
import { updateStateTextKey } from '../shell/build_info';
import { useWebVersionOffer } from './web_version_offer';
import { KloakMark } from '../widgets/KloakMark';
import { Presence } from '../widgets/Presence';
import { WebUpdateOfferCard, type WebUpdateOfferTexts } from '../widgets/WebVersion';
import { AnswerPhotos } from './AnswerPhotos';
import { DirectConsentDialog, KeepChatDialog, KloakConsentDialog } from './ChatDialogs';
import { AnswerModels } from './AnswerModels';
import { ChatHeader } from './ChatHeader';
import { LeaveKloakDialog } from './LeaveKloakDialog';
import { FollowUps } from './FollowUps';
import { ModalCard } from './ModalCard';
import { TurnProgress } from './TurnProgress';
import { AttachmentChips, ImageAnalysisSheet, PhotoDialog, useChatFiles } from './ChatFiles';
import { ChatRail, type RailActions, type RailProfileActions } from './ChatRail';
import { Composer } from './Composer';
import { ReplyActions } from './ReplyActions';
import { ReplyBody, StreamingBody } from './ReplyBody';
import { removeFollowUpBlock } from './reply_text';
import { replyPlainText } from './render/index';
import type { ReplyPictures } from './RichReply';
import type { ChatScreenController } from './chat_screen_state';
import type { ChatRailController } from './chat_rail_controller';
import type { ConversationController } from './conversation_controller';
import type { ScreenDialog, ScreenQuestions, ScreenView } from './screen_view';
import { lastReplyFacts, type SlashActions } from './slash_commands';
import {
  noDictation,
  unwiredPorts,
  type ChatTranscriptLine,
  type DictationPort,
  type DocumentsPort,
  type FilesPort,
  type SpeechPort,
  type VoiceNotice,
} from './ports';
import { drawSlot, menuActionsOf, type Contribution } from './contributions';
import { isOutsideModel, modelTitle } from './models';
import { fileBadge, isLongAttachment, splitFilePills } from './prompt';
import { shownThumbSize, type Thumbnail } from './sent_thumbs';
import type { ChatMessage } from './thread';
import { useThreadScroll } from './thread_scroll';
import type { WebImage } from './chat_types';
import type { Alternative } from './send_flow';
import { DialogActions } from '../widgets/DialogActions';

// The ways out of the open chat that the thread and the dock offer. Each asks before an
// unkept Kloak chat with messages is dropped.
export type LeaveHandlers = { onNewChat: () => Promise<void>; onDirectLink: () => Promise<boolean> };

export function leaveHandlers(conversation: ConversationController): LeaveHandlers {
  return {
    onNewChat: () => conversation.newChat(),
    onDirectLink: () => conversation.startDirectChat(),
  };
}

function railActions(rail: ChatRailController): RailActions {
  return {
    createProject: (fields) => rail.createProject(fields),
    updateProject: (id, patch) => rail.updateProject(id, patch),
    deleteProject: (id, withChats) => rail.deleteProject(id, withChats),
    moveChats: (ids, projectId) => rail.moveChats(ids, projectId),
    newChatInProject: (id) => rail.newChatInProject(id),
    pictureThumb: (name) => rail.pictureThumb(name),
    picture: (name) => rail.picture(name),
    removePicture: (name) => rail.removePicture(name),
    deleteChats: (ids) => rail.deleteChats(ids),
  };
}

// The fresh-chat banner shows after this many answers in the thread.
export const FRESH_CHAT_ANSWERS = 32;

function FreshChatBanner({ onNewChat, onDismiss }: { onNewChat: () => void; onDismiss: () => void }) {
  return (
    <section className="banner" role="status" aria-label={translate('banner.freshA11y')}>
      <p className="banner-title">{translate('banner.freshTitle')}</p>
      <p className="banner-body">{translate('banner.freshBody')}</p>
      <DialogActions
        className="banner-actions"
        cancel={{ label: translate('notify.notNow'), onClick: onDismiss }}
        confirm={{ label: translate('banner.freshAction'), onClick: onNewChat }}
      />
    </section>
  );
}

function webUpdateOfferTexts(): WebUpdateOfferTexts {
  return {
    title: translate(updateStateTextKey('available') ?? ''),
    body: translate('settings.checkUpdate.availableBody'),
    keepsChat: translate('web.update.openChat'),
    later: translate('settings.checkUpdate.later'),
    reload: translate('web.update.reload'),
  };
}

type ConfirmKeys = { title: string; body: string; cancel: string; confirm: string };

const DISCARD_KEYS: ConfirmKeys = {
  title: 'chat.newChat.discardTitle',
  body: 'chat.newChat.discardBody',
  cancel: 'chat.newChat.discardCancel',
  confirm: 'chat.newChat.discardConfirm',
};
const EXACT_LOOKUP_KEYS: ConfirmKeys = {
  title: 'research.exact.title',
  body: 'research.exact.body',
  cancel: 'research.exact.keep',
  confirm: 'research.exact.start',
};
// "Clear this conversation": a kept chat is deleted with it, which its texts say.
const clearKeys = (kept: boolean): ConfirmKeys & { note: string } => ({
  title: kept ? 'chat.clear.keptTitle' : 'chat.clear.title',
  body: kept ? 'chat.clear.keptBody' : 'chat.clear.body',
  note: 'chat.clear.note',
  cancel: 'common.cancel',
  confirm: kept ? 'chat.clear.deleteForever' : 'chat.clear.clearForever',
});

function ConfirmDialog({
  keys,
  danger = false,
  onYes,
  onNo,
}: {
  keys: ConfirmKeys & { note?: string };
  danger?: boolean;
  onYes: () => void;
  onNo: () => void;
}) {
  return (
    <ModalCard labelId="screen-confirm-title" title={translate(keys.title)} role="alertdialog" onDismiss={onNo}>
      <p className="or-body">{translate(keys.body)}</p>
      {keys.note && <p className="or-note">{translate(keys.note)}</p>}
      <DialogActions
        cancel={{ label: translate(keys.cancel), autoFocus: true, onClick: onNo }}
        confirm={{ label: translate(keys.confirm), tone: danger ? 'danger' : 'go', onClick: onYes }}
      />
    </ModalCard>
  );
}

function DialogFor({
  dialog,
  questions,
  reviewRunning,
}: {
  dialog: ScreenDialog;
  questions: ScreenQuestions;
  reviewRunning: () => boolean;
}) {
  const yes = () => questions.answer(true);
  const no = () => questions.answer(false);
  switch (dialog.kind) {
    case 'keep':
      return (
        <div className="or-modal">
          <KeepChatDialog onKeep={yes} onCancel={no} />
        </div>
      );
    case 'kloak-consent':
      return <KloakConsentDialog model={dialog.model} onContinue={yes} onUseOrvane={no} />;
    case 'direct-consent':
      return (
        <DirectConsentDialog
          model={dialog.model}
          withPhoto={dialog.withPhoto}
          onConfirm={(forGood) => questions.answer(true, forGood)}
          onCancel={no}
        />
      );
    case 'discard':
      return <ConfirmDialog keys={DISCARD_KEYS} onYes={yes} onNo={no} />;
    case 'open-chat':
      return <LeaveKloakDialog kind="saved-chat" deepReviewActive={reviewRunning()} onKeep={no} onLeave={yes} />;
    case 'switch-direct':
      return <LeaveKloakDialog kind="switch-direct" deepReviewActive={reviewRunning()} onKeep={no} onLeave={yes} />;
    case 'clear':
      return <ConfirmDialog keys={clearKeys(dialog.kept)} danger onYes={yes} onNo={no} />;
    case 'exact-lookup':
      return <ConfirmDialog keys={EXACT_LOOKUP_KEYS} onYes={yes} onNo={no} />;
  }
}

// The nearest earlier message of the role, for the reply's export.
function earlier(messages: readonly ChatMessage[], index: number, role: ChatMessage['role']): string | undefined {
  for (let i = index - 1; i >= 0; i -= 1) if (messages[i].role === role) return messages[i].content;
  return undefined;
}

type MessageProps = {
  message: ChatMessage;
  index: number;
  busy: boolean;
  direct: boolean;
  reference: string | undefined;
  conversation: ConversationController;
  onOpenDirect: () => void;
  pictures: ReplyPictures | undefined;
  messages: readonly ChatMessage[];
  files: FilesPort;
  // The sent photo's thumbnail, for a user message that carried one.
  thumb?: Thumbnail;
  speaking?: boolean;
  onSpeak?: (index: number, text: string) => void;
  contributions: readonly Contribution[];
  conversationId: string;
  // The answer's image results (Direct Chat).
  images?: readonly WebImage[];
  // A file saved from the answer's card or menu was stored under the name.
  onSaved?: (name: string) => void;
  // The model that gave the answer, the models it may be compared with now, the comparison
  // asking and the alternative answers.
  answeredBy?: string;
  compareChoices?: readonly string[];
  comparing?: string;
  alternatives?: readonly Alternative[];
  onMenuOpenChange?: (open: boolean) => void;
};

const NO_CHOICES: readonly string[] = [];

// Drawn again only when its own answer or the turn state changes, not for every streamed piece.
const Message = memo(function Message({
  message,
  index,
  busy,
  direct,
  reference,
  conversation,
  onOpenDirect,
  pictures,
  messages,
  files,
  thumb,
  speaking,
  onSpeak,
  contributions,
  conversationId,
  images,
  onSaved,
  answeredBy,
  compareChoices = NO_CHOICES,
  comparing,
  alternatives,
  onMenuOpenChange,
}: MessageProps) {
  // A new language draws the reply's actions again, though nothing else about it changed.
  useLanguageRevision();
  if (message.role === 'user')
    return (
      <div className="thread-msg thread-user" data-role="user">
        {thumb && <SentThumbs thumb={thumb} />}
        <div className="thread-bubble">
          <UserBubbleText display={message.content} hidePills={thumb ? 1 + (thumb.more?.length ?? 0) : 0} />
        </div>
      </div>
    );
  const ask = (earlier(messages, index, 'user') ?? '').replace(/\[FILE:[^\]]*\]/g, ' ').replace(/\s+/g, ' ');
  const fileExport = files.replyExport({
    ask,
    reply: message.content,
    previous: earlier(messages, index, 'assistant'),
    kloak: !direct,
    onSaved,
  });
  const spans = conversation.replyRuns(index, fileExport?.shown || message.content);
  // A failure's text is a notice, not a reply: nothing to copy, read aloud or export.
  const failed = message.ending === 'failed';
  return (
    <div
      className={failed ? 'thread-msg thread-assistant thread-failed' : 'thread-msg thread-assistant'}
      data-role="assistant"
      data-ending={message.ending}
    >
      <ReplyBody
        spans={spans}
        images={direct}
        verifiedSources={message.sources}
        onOpenDirect={onOpenDirect}
        pictures={pictures}
      />
      {direct && images && <AnswerPhotos images={images} />}
      {!failed && (
        <AnswerModels
          answeredBy={answeredBy}
          choices={compareChoices}
          comparing={comparing}
          alternatives={alternatives}
          onCompare={(provider) => void conversation.compareWith(index, provider)}
          onMenuOpenChange={onMenuOpenChange}
        />
      )}
      {fileExport?.card}
      {drawSlot(contributions, 'replyCard', {
        conversationId,
        index,
        busy,
        askText: earlier(messages, index, 'user') ?? '',
        kloak: !direct,
        restore: (text) => conversation.restoreOfferText(text),
      })}
      {!busy && (
        <ReplyActions
          copyText={failed ? '' : replyPlainText(spans)}
          onRegenerate={() => void conversation.reask(index)}
          speaking={speaking}
          onSpeak={onSpeak && !failed ? () => onSpeak(index, removeFollowUpBlock(message.content)) : undefined}
          onReport={() => conversation.reportProblem('reply', reference)}
          moreItems={
            failed
              ? undefined
              : ({ markFailed, close }) =>
                  files.exportMenu({
                    reply: fileExport?.shown || message.content,
                    onFailed: markFailed,
                    onClose: close,
                    onSaved,
                  })
          }
        />
      )}
    </div>
  );
});

// The sent photos of a user message, above its bubble.
function SentThumbs({ thumb }: { thumb: Thumbnail }) {
  return (
    <div className="sent-thumb-row">
      {[thumb, ...(thumb.more ?? []).slice(0, 1)].map((t, i) => (
        <img
          key={i}
          className="sent-thumb"
          src={`data:image/jpeg;base64,${t.data}`}
          alt={translate('gallery.sentPhoto')}
          {...shownThumbSize(t)}
        />
      ))}
    </div>
  );
}

const PHOTO_NAME = /\.(png|jpe?g|heic|heif|webp|gif)$/i;

// A user message as drawn: its text, with each attached file's marker as a file pill. The pills
// of photos shown as thumbnails are left out.
function UserBubbleText({ display, hidePills }: { display: string; hidePills: number }) {
  let hidden = 0;
  const pieces = splitFilePills(display).filter((piece) => {
    if (piece.kind !== 'file' || hidden >= hidePills || !PHOTO_NAME.test(piece.name)) return true;
    hidden += 1;
    return false;
  });
  return (
    <>
      {pieces.map((piece, i) =>
        piece.kind === 'text' ? (
          piece.text.replace(/\n+$/, '')
        ) : (
          <span key={i} className="file-pill">
            <span className="file-badge">{fileBadge(piece.name).badge}</span>
            <span className="file-name">{piece.name}</span>
          </span>
        ),
      )}
    </>
  );
}

// The empty thread names the mode, what it does with the text and what the model keeps; Direct
// Chat offers the way to Kloak Chat.
function EmptyThread({
  mode,
  model,
  onSwitchKloak,
}: {
  mode: ScreenView['mode'];
  model: string;
  onSwitchKloak: (() => void) | undefined;
}) {
  const direct = mode === 'open_research';
  const keeps = isOutsideModel(model)
    ? translate('chrome.empty.outsideModel', { model: modelTitle(model) })
    : translate('chrome.empty.ownModel');
  return (
    <div className="empty-state">
      {!direct && (
        <span className="empty-mark">
          <KloakMark />
        </span>
      )}
      <p className="empty-title">{translate(direct ? 'chrome.mode.direct' : 'chats.mode.kloak')}</p>
      <p className="empty-line">{translate(direct ? 'chrome.empty.directLine' : 'chrome.empty.kloakLine')}</p>
      <p className="empty-line muted" data-role="model-line">
        {keeps}
      </p>
      {direct && onSwitchKloak && (
        <button type="button" className="link-btn empty-switch" onClick={onSwitchKloak}>
          {translate('chrome.empty.switchKloak')}
        </button>
      )}
    </div>
  );
}

/** The settings sheet at a page (or none), drawn by the app root, which owns its cards. */
export type SettingsRenderer = (page: string | undefined, onClose: () => void) => ReactNode;
/** What guidance over the screen (the Kloak nudge) waits for, and how it starts a Kloak Chat. */
export type GuidanceFacts = {
  ready: boolean;
  mode: ScreenView['mode'];
  threadEmpty: boolean;
  draftEmpty: boolean;
  sending: boolean;
  // A sheet, dialog or menu of the screen is open.
  overlayOpen: boolean;
  startKloakChat: () => void;
};
/** Guidance the app root draws over the screen. */
export type GuidanceRenderer = (facts: GuidanceFacts) => ReactNode;

// The settings sheet is open with its page, or closed (null).
type SettingsOpen = { page: string | undefined } | null;

export function ChatScreen({
  controller,
  pictures,
  files = unwiredPorts.files,
  contributions = [],
  documents = unwiredPorts.documents,
  now = () => new Date(),
  renderSettings,
  dictation = noDictation,
  speech,
  profile,
  guidance,
}: {
  controller: ChatScreenController;
  documents?: DocumentsPort;
  // The pictures store behind the answers' made pictures, and the viewer's save and report.
  pictures?: ReplyPictures;
  files?: FilesPort;
  // What the features draw in the screen's named places, in their registered order.
  contributions?: readonly Contribution[];
  now?: () => Date;
  renderSettings?: SettingsRenderer;
  dictation?: DictationPort;
  speech?: SpeechPort;
  // The rail's profile menu beyond "Settings", which the screen opens itself.
  profile?: Omit<RailProfileActions, 'settings'>;
  guidance?: GuidanceRenderer;
}) {
  const view = useSyncExternalStore(controller.subscribe, controller.snapshot);
  // A language chosen in Settings draws the whole screen behind it again at once.
  useLanguageRevision();
  const { conversation, rail: railUnit, questions } = controller;
  const [draft, setDraft] = useState('');
  const draftNow = useRef(draft);
  draftNow.current = draft;
  const dictating = useSyncExternalStore(dictation.subscribe, dictation.isDictating);
  // Read at each drawing, so that a notice shown before a language switch follows it. It belongs
  // to the chat it was shown in: another chat or a new one drops it.
  const [voiceNotice, setShownVoiceNotice] = useState<{ text: () => string; chat: string }>();
  const chatNow = useRef(view.conversationId);
  chatNow.current = view.conversationId;
  const setVoiceNotice = useCallback(
    (text: VoiceNotice) => setShownVoiceNotice(text && { text, chat: chatNow.current }),
    [],
  );
  if (voiceNotice && voiceNotice.chat !== view.conversationId) setShownVoiceNotice(undefined);
  // The index of the reply being read aloud.
  const [reading, setReading] = useState<number | undefined>();
  const [settings, setSettings] = useState<SettingsOpen>(null);
  // A sheet a feature's menu entry opened over the screen.
  const [sheet, setSheet] = useState<{ draw: (onClose: () => void) => ReactNode } | undefined>();
  const [imageSheet, setImageSheet] = useState(false);
  // Menus open over the screen (the conversation, rail and attach menus), which guidance waits for.
  const [menusOpen, setMenusOpen] = useState(0);
  const onMenuOpenChange = useCallback((open: boolean) => setMenusOpen((n) => Math.max(0, n + (open ? 1 : -1))), []);
  const openSettings = useCallback((page?: string) => setSettings({ page }), []);
  // "Not now" holds for this thread until it is emptied or another chat opens.
  const [freshDismissedFor, setFreshDismissedFor] = useState<string | undefined>(undefined);
  const leave = useMemo(() => leaveHandlers(conversation), [conversation]);
  const rail = useMemo(
    () => ({
      ...railActions(railUnit),
      savePicture: pictures && ((url: string, name: 'orvane.jpg' | 'orvane.png') => pictures.save(url, name)),
    }),
    [railUnit, pictures],
  );
  const answers = view.messages.filter((m) => m.role === 'assistant').length;
  const threadKey = view.openId ?? '';
  if (freshDismissedFor !== undefined && (view.messages.length === 0 || freshDismissedFor !== threadKey))
    setFreshDismissedFor(undefined);
  const freshDismissed = freshDismissedFor === threadKey;
  // Only narrow windows draw the rail as an overlay; wide ones keep it as a column, which the
  // menu's "Show or Hide Sidebar" collapses (remembered).
  const [railOpen, setRailOpen] = useState(false);
  const [railCollapsed, setRailCollapsed] = useState(() => railUnit.collapsed());
  const [deleteRequest, setDeleteRequest] = useState(0);
  const toggleRail = useCallback(() => {
    if (globalThis.matchMedia?.('(max-width: 767px)').matches) setRailOpen((open) => !open);
    else setRailCollapsed((collapsed) => railUnit.storeCollapsed(!collapsed));
  }, [railUnit]);
  const transcript = view.messages.filter(
    (m): m is ChatMessage & ChatTranscriptLine => m.role === 'user' || m.role === 'assistant',
  );
  const chatFiles = useChatFiles({
    files,
    kloak: view.mode === 'protected',
    outsideModel: isOutsideModel(view.model),
    busy: view.busy,
    messages: transcript,
    conversationId: view.conversationId,
    history: view.messages,
    onImport: () => openSettings('import'),
  });
  const scroll = useThreadScroll(view.conversationId, view.messages, view.streaming, view.busy);
  // A newer web build is offered only while nothing is sent or dictated and the composer is
  // empty; a reload waits until then.
  const webOffer = useWebVersionOffer(!view.busy && !dictating && draft.trim() === '');

  useEffect(() => controller.attach(), [controller]);
  // A link to Direct Chat in an answer asks before it leaves a Kloak chat with messages.
  const openDirect = useCallback(() => void conversation.openDirectChat(), [conversation]);
  // The facts are the conversation's, read again whenever the screen publishes a new view.
  // eslint-disable-next-line react-hooks/exhaustive-deps
  const facts = useMemo(() => conversation.composerFacts(), [conversation, view]);
  const replyFacts = useMemo(() => lastReplyFacts(view.messages), [view.messages]);
  // eslint-disable-next-line react-hooks/exhaustive-deps
  const followUps = useMemo(() => conversation.followUps(), [conversation, view]);
  // The files' export and picker read the latest state; refs keep the commands stable across renders.
  const exportLatest = useRef(chatFiles.exportLatest);
  exportLatest.current = chatFiles.exportLatest;
  const openPicker = useRef(chatFiles.openPicker);
  openPicker.current = chatFiles.openPicker;
  const commands: Omit<SlashActions, 'setDraft'> = useMemo(
    () => ({
      newChat: () => void conversation.newChat(),
      chooseMode: (mode) => void conversation.chooseMode(mode),
      setEffort: (effort) => conversation.chooseAnswer({ effort }),
      openFilePicker: () => openPicker.current(),
      exportReply: (format) => exportLatest.current(format),
    }),
    [conversation],
  );

  useEffect(
    () =>
      onNativeEvent((message) => {
        if (message.type !== 'menu') return;
        if (message.id === 'settings') openSettings();
        if (message.id === 'import-chats') openSettings('import');
        if (message.id === 'lock-off') openSettings('about');
        if (message.id === 'dictation') dictation.toggle(draftNow.current);
        if (message.id === 'new-chat') void leave.onNewChat();
        if (message.id === 'mode-direct') void conversation.chooseMode('open_research');
        if (message.id === 'mode-kloak') void conversation.chooseMode('protected');
        if (message.id === 'toggle-sidebar') toggleRail();
        if (message.id === 'delete-chats') setDeleteRequest((count) => count + 1);
      }),
    [openSettings, dictation, leave, conversation, toggleRail],
  );
  useEffect(
    () =>
      dictation.attach({
        setDraft,
        showNotice: setVoiceNotice,
        focusComposer: () => document.querySelector<HTMLElement>('.composer-field')?.focus(),
      }),
    [dictation, setVoiceNotice],
  );

  // Another chat, a new one, or leaving the screen stops reading; keeping the open chat (which
  // gives it its id) does not.
  useEffect(() => {
    if (!speech) return;
    setReading(undefined);
    return () => speech.stop();
  }, [speech, view.conversationId]);
  const onSpeak = useMemo(() => {
    if (!speech) return undefined;
    return (index: number, text: string) => {
      if (reading === index) {
        speech.stop();
        setReading(undefined);
        return;
      }
      setReading(index);
      const done = () => setReading((current) => (current === index ? undefined : current));
      void speech.speak(text, done).then((result) => {
        if (result === 'started') return;
        done();
        if (result === 'no-voice') setVoiceNotice(() => translate('readAloud.noLocalVoice'));
      });
    };
  }, [speech, reading, setVoiceNotice]);

  const send = () => {
    const text = draft;
    const attachments = chatFiles.attachments;
    setDraft('');
    // Sent again later (a file's dialog asked), the ask takes the draft, if unchanged, and the files.
    const resent = () => {
      setDraft((current) => (current === text ? '' : current));
      chatFiles.clear();
    };
    void conversation.sendMessage(text, attachments, {}, resent).then((result) => {
      // A send refused before it began gives the draft back; a sent one takes the files along.
      if (result?.status === 'refused') setDraft((current) => current || text);
      else if (result) chatFiles.clear();
    });
  };

  // A suggestion or a choice is sent as it stands; one refused before it began waits in the composer.
  const sendFollowUp = (text: string, fromSuggestion: boolean) =>
    void conversation.sendFollowUp(text, fromSuggestion).then((result) => {
      if (result?.status === 'refused') setDraft((current) => current || text);
    });

  const kloak = view.mode === 'protected';
  const conversationId = view.conversationId;
  const project = view.projectId ? view.projects.find((p) => p.id === view.projectId) : undefined;
  const unkeptTitle = view.kept ? undefined : view.messages.length > 0 ? (view.title ?? '') : undefined;
  const photoOpen = chatFiles.pendingPhoto !== undefined && !view.dialog;
  const overlayOpen =
    settings !== null || sheet !== undefined || imageSheet || view.dialog !== undefined || photoOpen || menusOpen > 0;

  return (
    <div className="chat-screen" data-ready={view.ready ? 'true' : 'false'}>
      <ChatRail
        chats={view.chats}
        loading={!view.ready}
        openId={view.openId}
        unkeptTitle={unkeptTitle}
        now={now()}
        onNewChat={() => {
          setRailOpen(false);
          void leave.onNewChat();
        }}
        onOpen={(id) => {
          setRailOpen(false);
          void railUnit.openChat(id);
        }}
        open={railOpen}
        onClose={() => setRailOpen(false)}
        mode={view.mode}
        projects={view.shelves.projects ? view.projects : undefined}
        members={view.members}
        pictures={view.shelves.pictures ? view.pictures : undefined}
        activeProject={view.projectId}
        actions={rail}
        aboveList={drawSlot(contributions, 'railTop', undefined)}
        collapsed={railCollapsed}
        entries={drawSlot(contributions, 'railEntry', { onOpen: () => setRailOpen(false) })}
        deleteRequest={deleteRequest}
        profile={{ settings: () => openSettings(), ...profile }}
        onMenuOpenChange={onMenuOpenChange}
      />
      {railOpen && <div className="rail-scrim" aria-hidden="true" onClick={() => setRailOpen(false)} />}
      <main className="chat-pane">
        <ChatHeader
          mode={view.mode}
          title={view.title}
          chatKind={view.chatKind}
          hasMessages={view.messages.length > 0}
          kept={view.kept}
          favourite={view.favourite}
          revealed={view.revealed}
          ready={view.ready}
          railOpen={railOpen}
          onToggleRail={() => setRailOpen((open) => !open)}
          onToggleReveal={() => conversation.toggleReveal()}
          onRename={(title) => void conversation.renameChat(title)}
          onKeepOrFavourite={() => void conversation.keepOrFavourite()}
          onExportPdf={chatFiles.exportChat}
          contributed={menuActionsOf(contributions, {
            conversationId,
            mode: view.mode,
            ready: view.ready,
            openSheet: (draw) => setSheet({ draw }),
          })}
          onClear={() => void conversation.clearConversation()}
          onMenuOpenChange={onMenuOpenChange}
        />
        <section
          className="thread"
          aria-label={translate('thread.a11y')}
          aria-live="polite"
          ref={scroll.ref}
          {...scroll.handlers}
        >
          <div className="thread-inner">
            {view.messages.length === 0 && !view.busy && (
              <EmptyThread
                mode={view.mode}
                model={facts.model}
                // A project's chats keep its mode, as the mode chip does.
                onSwitchKloak={view.projectId ? undefined : () => void conversation.chooseMode('protected')}
              />
            )}
            {view.messages.map((message, index) => (
              <Message
                key={index}
                message={message}
                index={index}
                busy={view.busy}
                direct={view.mode === 'open_research'}
                reference={view.references[index]}
                conversation={conversation}
                onOpenDirect={openDirect}
                pictures={pictures}
                messages={view.messages}
                files={files}
                thumb={chatFiles.thumbs[index]}
                speaking={reading === index}
                onSpeak={onSpeak}
                contributions={contributions}
                conversationId={conversationId}
                images={view.images[index]}
                onSaved={chatFiles.announceSaved}
                answeredBy={view.answeredBy[index]}
                compareChoices={
                  message.role === 'assistant' && !view.busy ? conversation.compareChoices(index) : NO_CHOICES
                }
                comparing={view.comparing?.index === index ? view.comparing.provider : undefined}
                alternatives={view.alternatives[index]}
                onMenuOpenChange={onMenuOpenChange}
              />
            ))}
            <FollowUps
              followUps={followUps}
              onSuggestion={(text) => sendFollowUp(text, true)}
              onChoice={(choice) => sendFollowUp(choice, false)}
            />
            {view.busy && view.streaming !== undefined && (
              <div className="thread-msg thread-assistant" data-role="streaming">
                <StreamingBody
                  source={view.streaming}
                  onDrawn={scroll.follow}
                  mode={conversation.streamMode()}
                  images={view.mode === 'open_research'}
                  onOpenDirect={openDirect}
                  pictures={pictures}
                />
              </div>
            )}
            <TurnProgress
              busy={view.busy}
              streaming={view.streaming !== undefined}
              progress={view.progress}
              pictureWait={view.pictureWait}
              announcement={view.announcement}
              now={conversation.now}
              onCancelPicture={() => conversation.stopTurn()}
            />
            <div className="thread-room" ref={scroll.roomRef} aria-hidden="true" />
          </div>
          {view.busy && scroll.far && (
            <button type="button" className="thread-latest" onClick={scroll.toEnd}>
              {translate('thread.latest')} ↓
            </button>
          )}
        </section>
        <div className="dock">
          <div className="dock-inner">
            {drawSlot(contributions, 'dockTop', undefined)}
            {view.notice && (
              <p className="notice" role="status">
                {view.notice}
              </p>
            )}
            {webOffer.offered && (
              <WebUpdateOfferCard
                texts={webUpdateOfferTexts()}
                chatOpen={view.messages.length > 0}
                onLater={webOffer.later}
                onReload={webOffer.reload}
              />
            )}
            {(answers >= FRESH_CHAT_ANSWERS || view.contextClipped) && !freshDismissed && (
              <FreshChatBanner
                onNewChat={() => void leave.onNewChat()}
                onDismiss={() => setFreshDismissedFor(threadKey)}
              />
            )}
            {voiceNotice && (
              <p className="notice" role="status" data-role="voice-notice">
                {voiceNotice.text()}
              </p>
            )}
            {view.chatNotice && (
              <p className="notice" role="status">
                {view.chatNotice}
              </p>
            )}
            {view.errorLine && (
              <p className="error-line" role="alert">
                {view.errorLine}
              </p>
            )}
            {project && (
              <p className={`chip ${project.mode === 'protected' ? 'kloak' : 'direct'}`}>
                <span>{project.name}</span>
                <span className="visually-hidden">
                  {' '}
                  {translate(project.mode === 'protected' ? 'projects.usesKloak' : 'projects.usesDirect')}
                </span>
              </p>
            )}
            {chatFiles.notice && (
              <p className="notice warn" role="alert">
                {chatFiles.notice}
              </p>
            )}
            {chatFiles.saved && (
              <p className="notice ok saved-download" role="status">
                <span>{macTexts().savedToDownloads(chatFiles.saved)}</span>{' '}
                <button type="button" className="link-btn" onClick={chatFiles.openDownloads}>
                  {translate('export.openFolder')}
                </button>
              </p>
            )}
            <AttachmentChips files={chatFiles.attachments} reading={chatFiles.reading} onRemove={chatFiles.remove} />
            {!kloak && !isOutsideModel(view.model) && chatFiles.attachments[0]?.image && (
              <p className="notice muted small">{translate('attach.sentNotKept')}</p>
            )}
            {drawSlot(contributions, 'composerPanel', {
              conversationId: conversation.conversationId,
              mode: view.mode,
              busy: view.busy,
              openChat: (id) => void railUnit.openChat(id),
              refreshList: () => void railUnit.reloadList(),
            })}
            {chatFiles.input}
            <Composer
              draft={draft}
              busy={view.busy}
              disabled={!view.ready}
              onDraft={setDraft}
              onSend={send}
              onStop={() => {
                speech?.stop();
                conversation.stopTurn();
              }}
              mode={view.mode}
              facts={facts}
              hasReply={replyFacts.hasReply}
              hasTable={replyFacts.hasTable}
              answer={view.answer}
              onAnswer={(choice) => conversation.chooseAnswer(choice)}
              kloakWebSearch={view.kloakWebSearch}
              onKloakWebSearch={(on) => conversation.setKloakWebSearch(on)}
              onChooseModel={(id) =>
                void conversation.chooseModel(id, {
                  withPhoto: chatFiles.attachments.some((file) => Boolean(file.image)),
                  reviewActive: (documents.reviewRunning?.() ?? false) || view.chatKind === 'deep_review',
                })
              }
              commands={commands}
              onPaste={chatFiles.onPaste}
              attach={{
                attached: chatFiles.attachments.length > 0,
                reading: chatFiles.reading,
                longFile: chatFiles.attachments.some((file) => !file.image && isLongAttachment(file)),
                onAttach: chatFiles.openPicker,
              }}
              onMenuOpenChange={onMenuOpenChange}
              dictation={dictation === noDictation ? undefined : { dictating, onToggle: () => dictation.toggle(draft) }}
            />
          </div>
        </div>
      </main>
      {drawSlot(contributions, 'screens', { conversationId })}
      <Presence value={view.dialog}>
        {(dialog) => (
          <DialogFor dialog={dialog} questions={questions} reviewRunning={() => documents.reviewRunning?.() ?? false} />
        )}
      </Presence>
      <Presence value={settings ?? undefined}>
        {(open) => renderSettings?.(open.page, () => setSettings(null))}
      </Presence>
      {sheet?.draw(() => setSheet(undefined))}
      <Presence value={photoOpen && !imageSheet ? chatFiles.pendingPhoto : undefined}>
        {() => (
          <PhotoDialog
            kloak={kloak}
            onSend={chatFiles.sendPhoto}
            onOpenDirect={() => void conversation.startDirectChat()}
            onRemove={chatFiles.dropPhoto}
            onHowItWorks={() => setImageSheet(true)}
          />
        )}
      </Presence>
      {imageSheet && <ImageAnalysisSheet onClose={() => setImageSheet(false)} />}
      {guidance?.({
        ready: view.ready,
        mode: view.mode,
        threadEmpty: view.messages.length === 0,
        draftEmpty: draft.trim() === '',
        sending: view.busy,
        overlayOpen,
        startKloakChat: () => void conversation.newChat('protected'),
      })}
      {chatFiles.overlay}
    </div>
  );
}
