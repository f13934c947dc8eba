// The account's passkeys. A web view without WebAuthn shows nothing and never asks the service.
import { useEffect, useState, type FormEvent } from 'react';
import { getFormatLocale, passkeyTexts } from '../i18n/index';
import { formatAccountDate } from './account_dates';
import { pageAccountService, type AccountService } from './account_service';
import {
  deletePasskey,
  listPasskeys,
  pageWebAuthn,
  passkeysEnabled,
  registerPasskey,
  type Passkey,
  type WebAuthnEnv,
} from './passkeys';
import { DialogActions } from '../widgets/DialogActions';

export interface PasskeysPanelProps {
  service?: AccountService;
  webAuthn?: WebAuthnEnv;
}

export function PasskeysPanel({ service, webAuthn }: PasskeysPanelProps) {
  const [account] = useState(() => service ?? pageAccountService());
  const [env] = useState(() => webAuthn ?? pageWebAuthn());
  const [keys, setKeys] = useState<Passkey[] | null>(null);
  const [adding, setAdding] = useState(false);
  const [password, setPassword] = useState('');
  const [busy, setBusy] = useState(false);
  const [message, setMessage] = useState('');
  const texts = passkeyTexts();

  useEffect(() => {
    let mounted = true;
    void (async () => {
      if (!(await passkeysEnabled(account, env))) return;
      const list = await listPasskeys(account);
      if (mounted) setKeys(list);
    })();
    return () => {
      mounted = false;
    };
  }, [account, env]);

  if (!keys) return null;

  const closeForm = () => {
    setAdding(false);
    setPassword('');
    setMessage('');
  };

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (busy || password === '') return;
    setBusy(true);
    setMessage('');
    try {
      const result = await registerPasskey(account, env, password, texts);
      if (result.ok) {
        setKeys((list) => [...(list ?? []), result.passkey]);
        setAdding(false);
        setPassword('');
      } else if (result.message !== 'cancelled') {
        setMessage(result.message === '' ? texts.failed : result.message);
      }
    } finally {
      setBusy(false);
    }
  };

  const remove = async (id: string) => {
    setBusy(true);
    setMessage('');
    try {
      if (await deletePasskey(account, id)) setKeys((list) => (list ?? []).filter((key) => key.id !== id));
      else setMessage(texts.failed);
    } finally {
      setBusy(false);
    }
  };

  const locale = getFormatLocale();
  return (
    <div className="web-sub passkeys" data-testid="passkeys">
      <div className="set-label">{texts.title}</div>
      <p className="set-hint">{texts.hint}</p>
      {keys.length === 0 ? <p className="set-hint">{texts.none}</p> : null}
      {keys.map((key) => (
        <div className="set-row account-item" key={key.id}>
          <div className="account-item-text">
            <div className="account-item-name">{key.name || texts.title}</div>
            <div className="set-hint">
              {texts.added(formatAccountDate(key.createdAt, locale))} ·{' '}
              {key.lastUsedAt === 0 ? texts.neverUsed : texts.lastUsed(formatAccountDate(key.lastUsedAt, locale))}
            </div>
          </div>
          <button type="button" className="danger" disabled={busy} onClick={() => void remove(key.id)}>
            {texts.remove}
          </button>
        </div>
      ))}
      {adding ? (
        <form className="passkey-form" onSubmit={(event) => void submit(event)}>
          <label className="visually-hidden" htmlFor="passkey-password">
            {texts.password}
          </label>
          <input
            id="passkey-password"
            type="password"
            autoComplete="current-password"
            placeholder={texts.password}
            value={password}
            autoFocus
            disabled={busy}
            onChange={(event) => setPassword(event.target.value)}
          />
          <DialogActions
            cancel={{ label: texts.cancel, disabled: busy, onClick: closeForm }}
            confirm={{
              label: busy ? texts.adding : texts.confirm,
              submit: true,
              tone: 'primary',
              disabled: busy || password === '',
            }}
          />
        </form>
      ) : (
        <button
          type="button"
          className="set-link"
          disabled={busy}
          data-testid="passkey-add"
          onClick={() => setAdding(true)}
        >
          {texts.add}
        </button>
      )}
      {message ? (
        <p className="set-hint access-note" role="alert">
          {message}
        </p>
      ) : null}
    </div>
  );
}
