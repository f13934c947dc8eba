// The main chat screen: the rail, the header, the thread and the dock with the composer.
import { useEffect, useState, useSyncExternalStore } from 'react';
import { translate } from '../i18n/index';
import { KeepChatDialog, KloakConsentDialog } from './ChatDialogs';
import { AttachmentChips, PhotoDialog, useChatFiles } from './ChatFiles';
import { ChatRail } from './ChatRail';
import { Composer } from './Composer';
import { ReplyActions } from './ReplyActions';
import type { ChatScreenController, ScreenDialog, ScreenView } from './chat_screen_state';
import { unwiredPorts, type ChatTranscriptLine, type FilesPort } from './ports';
import type { ChatMessage } from './thread';

// The one place an answer's text is drawn; the rich renderer takes over here.
export function ReplyBody({ text }: { text: string }) {
  return <div className="thread-bubble">{text}</div>;
}

type ConfirmKeys = { title: string; body: string; cancel: string; confirm: string };

const DISCARD_KEYS: ConfirmKeys = {
  title: 'chat.newChat.discardTitle',
  body: 'chat.newChat.discardBody',
  cancel: 'chat.newChat.discardCancel',
  confirm: 'chat.newChat.discardConfirm',
};
const OPEN_CHAT_KEYS: ConfirmKeys = {
  title: 'bookmark.openThis',
  body: 'bookmark.openThisBody',
  cancel: 'common.cancel',
  confirm: 'bookmark.openCta',
};

function ConfirmDialog({ keys, onYes, onNo }: { keys: ConfirmKeys; onYes: () => void; onNo: () => void }) {
  return (
    <div className="or-modal">
      <div
        role="alertdialog"
        aria-modal="true"
        aria-labelledby="screen-confirm-title"
        className="or-card"
        onKeyDown={(event) => {
          if (event.key === 'Escape') onNo();
        }}
      >
        <h2 id="screen-confirm-title" className="or-title">
          {translate(keys.title)}
        </h2>
        <p className="or-body">{translate(keys.body)}</p>
        <div className="or-actions">
          <button type="button" className="ghost" autoFocus onClick={onNo}>
            {translate(keys.cancel)}
          </button>
          <button type="button" className="or-go" onClick={onYes}>
            {translate(keys.confirm)}
          </button>
        </div>
      </div>
    </div>
  );
}

function DialogFor({ dialog, controller }: { dialog: ScreenDialog; controller: ChatScreenController }) {
  const yes = () => controller.answer(true);
  const no = () => controller.answer(false);
  switch (dialog.kind) {
    case 'keep':
      return (
        <div className="or-modal">
          <KeepChatDialog onKeep={yes} onCancel={no} />
        </div>
      );
    case 'kloak-consent':
      return (
        <div className="or-modal">
          <KloakConsentDialog model={dialog.model} onContinue={yes} onUseOrvane={no} />
        </div>
      );
    case 'discard':
      return <ConfirmDialog keys={DISCARD_KEYS} onYes={yes} onNo={no} />;
    case 'open-chat':
      return <ConfirmDialog keys={OPEN_CHAT_KEYS} onYes={yes} onNo={no} />;
  }
}

// The nearest earlier message of the role, for the reply's export.
function earlier(messages: readonly ChatMessage[], index: number, role: ChatMessage['role']): string | undefined {
  for (let i = index - 1; i >= 0; i -= 1) if (messages[i].role === role) return messages[i].content;
  return undefined;
}

function Message({
  message,
  index,
  view,
  controller,
  files,
}: {
  message: ChatMessage;
  index: number;
  view: ScreenView;
  controller: ChatScreenController;
  files: FilesPort;
}) {
  if (message.role === 'user')
    return (
      <div className="thread-msg thread-user" data-role="user">
        <div className="thread-bubble">{message.content}</div>
      </div>
    );
  const ask = (earlier(view.messages, index, 'user') ?? '').replace(/\[FILE:[^\]]*\]/g, ' ').replace(/\s+/g, ' ');
  const fileExport = files.replyExport({
    ask,
    reply: message.content,
    previous: earlier(view.messages, index, 'assistant'),
    kloak: view.mode === 'protected',
  });
  return (
    <div className="thread-msg thread-assistant" data-role="assistant">
      <ReplyBody text={fileExport?.shown || message.content} />
      {fileExport?.card}
      {!view.busy && (
        <ReplyActions
          copyText={message.content}
          onRegenerate={() => void controller.reask(index)}
          onReport={() => controller.reportProblem('reply', view.references[index])}
          moreItems={({ markFailed, close }) =>
            files.exportMenu({ reply: fileExport?.shown || message.content, onFailed: markFailed, onClose: close })
          }
        />
      )}
    </div>
  );
}

function EmptyThread({ mode }: { mode: ScreenView['mode'] }) {
  const direct = mode === 'open_research';
  return (
    <div className="empty-state">
      <p className="empty-title">{translate(direct ? 'chrome.mode.direct' : 'chrome.mode.kloak')}</p>
      <p className="empty-line">{translate(direct ? 'chrome.empty.directLine' : 'chrome.empty.kloakLine')}</p>
    </div>
  );
}

export function ChatScreen({
  controller,
  files = unwiredPorts.files,
  now = () => new Date(),
}: {
  controller: ChatScreenController;
  files?: FilesPort;
  now?: () => Date;
}) {
  const view = useSyncExternalStore(controller.subscribe, controller.snapshot);
  const [draft, setDraft] = useState('');
  const transcript = view.messages.filter(
    (m): m is ChatMessage & ChatTranscriptLine => m.role === 'user' || m.role === 'assistant',
  );
  const chatFiles = useChatFiles({ files, kloak: view.mode === 'protected', busy: view.busy, messages: transcript });

  useEffect(() => controller.attach(), [controller]);

  const send = () => {
    const text = draft;
    const attachments = chatFiles.attachments;
    setDraft('');
    void controller.sendMessage(text, attachments).then((result) => {
      // A send refused before it began gives the draft back; a sent one takes the files along.
      if (result?.status === 'refused') setDraft((current) => current || text);
      else if (result) chatFiles.clear();
    });
  };

  const kloak = view.mode === 'protected';
  const unkeptTitle = view.kept ? undefined : view.messages.length > 0 ? (view.title ?? '') : undefined;

  return (
    <div className="chat-screen" data-ready={view.ready ? 'true' : 'false'}>
      <ChatRail
        chats={view.chats}
        openId={view.openId}
        unkeptTitle={unkeptTitle}
        now={now()}
        onNewChat={() => void controller.newChat()}
        onOpen={(id) => void controller.openChat(id)}
      />
      <main className="chat-pane">
        <header className="header">
          <h1 className="header-title">
            <span className="header-title-text">
              {view.title || translate(kloak ? 'chrome.mode.kloak' : 'chrome.mode.direct')}
            </span>
          </h1>
          <div className="header-actions">
            {kloak && (
              <button
                type="button"
                className="icon-btn"
                aria-pressed={view.revealed}
                onClick={() => controller.toggleReveal()}
              >
                {translate(view.revealed ? 'privacy.reveal.shown' : 'privacy.reveal.hidden')}
              </button>
            )}
            {kloak && !view.kept && view.messages.length > 0 && (
              <button type="button" className="chip" onClick={() => void controller.keepChat()}>
                {translate('chats.keep.confirm')}
              </button>
            )}
          </div>
        </header>
        <section className="thread" aria-label={translate('thread.a11y')} aria-live="polite">
          <div className="thread-inner">
            {view.messages.length === 0 && !view.busy && <EmptyThread mode={view.mode} />}
            {view.messages.map((message, index) => (
              <Message key={index} message={message} index={index} view={view} controller={controller} files={files} />
            ))}
            {view.busy && view.streaming !== undefined && (
              <div className="thread-msg thread-assistant" data-role="streaming">
                <ReplyBody text={view.streaming} />
              </div>
            )}
            {view.busy && view.streaming === undefined && (
              <p className="thread-phase" role="status">
                {translate(`progress.${view.phase ?? 'thinking'}`)}
              </p>
            )}
          </div>
        </section>
        <div className="dock">
          <div className="dock-inner">
            {view.notice && (
              <p className="notice" role="status">
                {view.notice}
              </p>
            )}
            {view.errorLine && (
              <p className="error-line" role="alert">
                {view.errorLine}
              </p>
            )}
            {chatFiles.notice && (
              <p className="notice warn" role="alert">
                {chatFiles.notice}
              </p>
            )}
            <AttachmentChips files={chatFiles.attachments} onRemove={chatFiles.remove} />
            {chatFiles.input}
            <Composer
              draft={draft}
              busy={view.busy}
              disabled={!view.ready}
              onDraft={setDraft}
              onSend={send}
              onStop={() => controller.stopTurn()}
            />
          </div>
        </div>
      </main>
      {view.dialog && <DialogFor dialog={view.dialog} controller={controller} />}
      {chatFiles.pendingPhoto && !view.dialog && (
        <PhotoDialog
          kloak={kloak}
          onSend={chatFiles.sendPhoto}
          onOpenDirect={() => void controller.newChat('open_research')}
          onRemove={chatFiles.dropPhoto}
        />
      )}
      {chatFiles.overlay}
    </div>
  );
}
