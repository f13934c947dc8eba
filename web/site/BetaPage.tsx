// The beta application form ("/beta") and its thank-you view.
import { useEffect, useRef, useState, type FormEvent, type ReactNode } from 'react';
import {
  betaSourceTag,
  buildBetaApplication,
  getTurnstileConfig,
  missingAnswers,
  sendBetaApplication,
  shownConsents,
  type BetaAnswer,
} from './beta';
import { BETA_CONFIG, BETA_COPY, YES_NO, type BetaConsentDef, type BetaQuestionDef } from './beta_config';
import { PublicFooter, PublicHeader, SiteLink } from './SiteChrome';
import { TurnstileWidget } from './TurnstileWidget';

type Answers = Record<string, BetaAnswer | undefined>;

function Marker({ required }: { required: boolean }) {
  return required ? <span className="beta-required">{` (${BETA_COPY.required})`}</span> : null;
}

function BetaField({
  id,
  label,
  required,
  hint,
  flagged,
  group,
  children,
}: {
  id: string;
  label: string;
  required: boolean;
  hint?: string;
  flagged: boolean;
  group: boolean;
  children: ReactNode;
}) {
  const className = flagged ? 'beta-field beta-flagged' : 'beta-field';
  const hintNode = hint ? <span className="beta-hint">{hint}</span> : null;
  if (group) {
    return (
      <fieldset className={className} data-q={id}>
        <legend>
          {label}
          <Marker required={required} />
        </legend>
        {hintNode}
        {children}
      </fieldset>
    );
  }
  return (
    <label className={className} data-q={id}>
      <span className="beta-label">
        {label}
        <Marker required={required} />
      </span>
      {hintNode}
      {children}
    </label>
  );
}

function Radios({
  name,
  options,
  value,
  onPick,
}: {
  name: string;
  options: readonly { value: string | number | boolean; label: string }[];
  value: BetaAnswer | undefined;
  onPick: (value: string | number | boolean) => void;
}) {
  return (
    <div className="beta-choices">
      {options.map((option) => (
        <label key={String(option.value)} className="beta-choice">
          <input
            type="radio"
            name={name}
            value={String(option.value)}
            checked={value === option.value}
            onChange={() => onPick(option.value)}
          />
          <span>{option.label}</span>
        </label>
      ))}
    </div>
  );
}

function BetaQuestion({
  question,
  value,
  flagged,
  onChange,
}: {
  question: BetaQuestionDef;
  value: BetaAnswer | undefined;
  flagged: boolean;
  onChange: (value: BetaAnswer) => void;
}) {
  const name = `beta-${question.id}`;
  let input: ReactNode;
  if (question.kind === 'text') {
    input = (
      <input
        type="text"
        name={name}
        maxLength={question.max ?? 120}
        autoComplete={question.autocomplete}
        value={typeof value === 'string' ? value : ''}
        onChange={(event) => onChange(event.target.value)}
      />
    );
  } else if (question.kind === 'multi') {
    const ticked = Array.isArray(value) ? (value as readonly string[]) : [];
    input = (
      <div className="beta-choices">
        {(question.options ?? []).map((option) => {
          const optionValue = String(option.value);
          return (
            <label key={optionValue} className="beta-choice">
              <input
                type="checkbox"
                name={name}
                value={optionValue}
                checked={ticked.includes(optionValue)}
                onChange={(event) =>
                  onChange(
                    event.target.checked ? [...ticked, optionValue] : ticked.filter((item) => item !== optionValue),
                  )
                }
              />
              <span>{option.label}</span>
            </label>
          );
        })}
      </div>
    );
  } else if (question.kind === 'scale') {
    const min = question.min ?? 1;
    const max = question.max ?? 5;
    const steps = Array.from({ length: max - min + 1 }, (_, index) => ({
      value: min + index,
      label: String(min + index),
    }));
    input = (
      <div className="beta-scale">
        <span className="beta-scale-end">{question.minLabel}</span>
        <Radios name={name} options={steps} value={value} onPick={(picked) => onChange(picked as number)} />
        <span className="beta-scale-end">{question.maxLabel}</span>
      </div>
    );
  } else {
    const options = question.kind === 'yesno' ? YES_NO : (question.options ?? []);
    input = <Radios name={name} options={options} value={value} onPick={(picked) => onChange(picked as BetaAnswer)} />;
  }
  return (
    <BetaField
      id={question.id}
      label={question.label}
      required={question.required}
      hint={question.hint}
      flagged={flagged}
      group={question.kind !== 'text'}
    >
      {input}
    </BetaField>
  );
}

function ConsentLabel({ consent }: { consent: BetaConsentDef }) {
  const { label, link, linkText } = consent;
  const at = link && linkText ? label.indexOf(linkText) : -1;
  if (!link || !linkText || at < 0) return <>{label}</>;
  return (
    <>
      {label.slice(0, at)}
      <a href={link} target="_blank" rel="noopener noreferrer">
        {linkText}
      </a>
      {label.slice(at + linkText.length)}
    </>
  );
}

function BetaConsent({
  consent,
  checked,
  flagged,
  onChange,
}: {
  consent: BetaConsentDef;
  checked: boolean;
  flagged: boolean;
  onChange: (checked: boolean) => void;
}) {
  return (
    <label className={flagged ? 'beta-consent beta-flagged' : 'beta-consent'} data-consent={consent.id}>
      <input type="checkbox" checked={checked} onChange={(event) => onChange(event.target.checked)} />
      <span>
        <ConsentLabel consent={consent} />
        {' (required)'}
      </span>
    </label>
  );
}

function BetaIntro() {
  return (
    <section className="beta-intro">
      <p className="beta-kicker">{BETA_COPY.kicker}</p>
      <h1>{BETA_COPY.title}</h1>
      <p className="beta-lead">{BETA_COPY.lead}</p>
      <ul className="beta-reasons" aria-label={BETA_COPY.reasonsLabel}>
        {BETA_COPY.reasons.map((reason) => (
          <li key={reason.title}>
            <strong>{reason.title}</strong> {reason.text}
          </li>
        ))}
      </ul>
      <ol className="beta-steps">
        {BETA_COPY.steps.map((step) => (
          <li key={step}>{step}</li>
        ))}
      </ol>
    </section>
  );
}

function usePageTitle(title: string) {
  useEffect(() => {
    const before = document.title;
    document.title = title;
    return () => {
      document.title = before;
    };
  }, [title]);
}

export function BetaPage({
  initialDone = false,
  siteKeyOverride,
}: {
  initialDone?: boolean;
  siteKeyOverride?: string;
}) {
  usePageTitle(BETA_COPY.pageTitle);
  const [src] = useState(() => betaSourceTag(globalThis.location?.search));
  const [siteKey, setSiteKey] = useState(siteKeyOverride ?? '');
  const [done, setDone] = useState(initialDone);
  const [email, setEmail] = useState('');
  const [answers, setAnswers] = useState<Answers>({});
  const [consents, setConsents] = useState<Record<string, boolean>>({});
  // The widget answers outside the page's events, and a click can land before a draw would show
  // that answer: nothing shows the token, so it is kept as it comes and the send reads it then.
  const tokenNow = useRef('');
  const [tried, setTried] = useState(false);
  const [sending, setSending] = useState(false);
  const [message, setMessage] = useState('');
  const sendingRef = useRef(false);

  useEffect(() => {
    if (siteKeyOverride !== undefined) return undefined;
    let live = true;
    void getTurnstileConfig().then((config) => {
      if (live) setSiteKey(config.turnstileSiteKey);
    });
    return () => {
      live = false;
    };
  }, [siteKeyOverride]);

  const missing = tried ? missingAnswers(email, answers, consents) : [];

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (sendingRef.current) return;
    setTried(true);
    setMessage('');
    if (missingAnswers(email, answers, consents).length > 0) {
      setMessage(BETA_COPY.missing);
      return;
    }
    const latestToken = tokenNow.current;
    if (siteKey && !latestToken) {
      setMessage(BETA_COPY.human);
      return;
    }
    sendingRef.current = true;
    setSending(true);
    const result = await sendBetaApplication(
      buildBetaApplication({ email, answers, consents, src, token: latestToken }),
    );
    sendingRef.current = false;
    setSending(false);
    if (result.ok) {
      setDone(true);
      globalThis.scrollTo?.(0, 0);
    } else {
      setMessage(result.message);
    }
  };

  return (
    <div className="qx-page beta-page">
      <PublicHeader current="beta" />
      <main id="content" className="beta-main">
        {done ? (
          <section className="beta-thanks">
            <h1>{BETA_COPY.thanksTitle}</h1>
            <p>{BETA_COPY.thanksBody}</p>
            <p>
              <SiteLink path="/">{BETA_COPY.home}</SiteLink>
            </p>
          </section>
        ) : (
          <>
            <BetaIntro />
            <form className="beta-form" noValidate onSubmit={submit}>
              <BetaField
                id="email"
                label={BETA_COPY.emailLabel}
                required
                hint={BETA_COPY.emailHint}
                flagged={missing.includes('email')}
                group={false}
              >
                <input
                  type="email"
                  name="email"
                  autoComplete="email"
                  maxLength={200}
                  required
                  value={email}
                  onChange={(event) => setEmail(event.target.value)}
                />
              </BetaField>
              {BETA_CONFIG.questions.map((question) => (
                <BetaQuestion
                  key={question.id}
                  question={question}
                  value={answers[question.id]}
                  flagged={missing.includes(question.id)}
                  onChange={(value) => setAnswers((before) => ({ ...before, [question.id]: value }))}
                />
              ))}
              {shownConsents().map((consent) => (
                <BetaConsent
                  key={consent.id}
                  consent={consent}
                  checked={consents[consent.id] === true}
                  flagged={missing.includes(`consent:${consent.id}`)}
                  onChange={(checked) => setConsents((before) => ({ ...before, [consent.id]: checked }))}
                />
              ))}
              {siteKey ? <TurnstileWidget siteKey={siteKey} onToken={(next) => (tokenNow.current = next)} /> : null}
              {message ? (
                <p className="beta-error" role="alert">
                  {message}
                </p>
              ) : null}
              <button type="submit" className="beta-submit" disabled={sending}>
                {sending ? BETA_COPY.sending : BETA_COPY.submit}
              </button>
            </form>
          </>
        )}
      </main>
      <PublicFooter current="beta" />
    </div>
  );
}

export default BetaPage;
