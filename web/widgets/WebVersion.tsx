// The running web build on the About page and the offer of a newer one in the chat dock. The
// caller reads the build and the texts, so these stay plain views.

export function VersionCard({ label, build }: { label: string; build: string }) {
  return (
    <div className="set-card" id="web-version">
      <div className="set-label">{label}</div>
      <div>{build}</div>
    </div>
  );
}

export interface WebUpdateOfferTexts {
  title: string;
  body: string;
  /** Shown only while a chat is open. */
  keepsChat: string;
  later: string;
  reload: string;
}

export function WebUpdateOfferCard(props: {
  texts: WebUpdateOfferTexts;
  chatOpen: boolean;
  onLater: () => void;
  onReload: () => void;
}) {
  const { texts } = props;
  return (
    <div className="composer-limit-card" role="status">
      <strong>{texts.title}</strong>
      <p>{texts.body}</p>
      {props.chatOpen ? <p>{texts.keepsChat}</p> : null}
      <div className="or-actions">
        <button type="button" onClick={props.onLater}>
          {texts.later}
        </button>
        <button type="button" className="or-go" onClick={props.onReload}>
          {texts.reload}
        </button>
      </div>
    </div>
  );
}
