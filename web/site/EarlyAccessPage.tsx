// "/access": the request for a web beta invite.
import { useState, type FormEvent } from 'react';
import { BrandMark } from '../widgets/BrandMark';
import { apiBase, OPERATOR } from '../shell/config';
import { navigateTo } from '../shell/routes';
import { ACCESS_TEXTS, accessFieldsFilled, sendAccessRequest, type AccessFields, type SendFetch } from './early_access';
import { PageLink, SiteFooter } from './SiteFooter';

export interface EarlyAccessPageProps {
  base?: string;
  fetch?: SendFetch;
}

export function EarlyAccessPage({ base, fetch: fetchImpl }: EarlyAccessPageProps = {}) {
  const [fields, setFields] = useState<AccessFields>({ name: '', email: '', industry: '' });
  const [consent, setConsent] = useState(false);
  const [sending, setSending] = useState(false);
  const [error, setError] = useState('');
  const [sent, setSent] = useState(false);

  const field = (name: keyof AccessFields) => ({
    value: fields[name],
    required: true,
    onChange: (event: { target: { value: string } }) => setFields((now) => ({ ...now, [name]: event.target.value })),
  });

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    setError('');
    if (!consent) {
      setError(ACCESS_TEXTS.consentMissing);
      return;
    }
    setSending(true);
    const ok = await sendAccessRequest(
      base ?? apiBase(),
      fetchImpl ?? ((url, init) => globalThis.fetch(url, init)),
      fields,
    );
    setSending(false);
    if (ok) setSent(true);
    else setError(ACCESS_TEXTS.sendFailed);
  };

  return (
    <div className="site-page" data-route="/access">
      <div className="login-screen site-access">
        <div className="login-card access-card">
          <button type="button" className="site-home" aria-label="Orvane" onClick={() => navigateTo('/')}>
            <BrandMark size="login" />
          </button>
          {sent ? (
            <div className="access-done" role="status">
              <h1 className="mac-title">Thank you.</h1>
              <p>We will be in contact.</p>
              <button type="button" className="primary" onClick={() => navigateTo('/')}>
                Back
              </button>
            </div>
          ) : (
            <form className="access-form" onSubmit={(event) => void submit(event)} noValidate>
              <h1 className="mac-title">Ask for a web beta invite</h1>
              <label className="access-field">
                <span>Name</span>
                <input type="text" autoComplete="name" {...field('name')} />
              </label>
              <label className="access-field">
                <span>Email</span>
                <input type="email" autoComplete="email" {...field('email')} />
              </label>
              <label className="access-field">
                <span>Industry</span>
                <input type="text" autoComplete="organization-title" {...field('industry')} />
              </label>
              <label className="access-consent">
                <input type="checkbox" checked={consent} onChange={(event) => setConsent(event.target.checked)} />
                <span>
                  I agree to the <PageLink path="/privacy">Privacy Policy</PageLink>, and that {OPERATOR.name} may email
                  me about Orvane early access.
                </span>
              </label>
              {error ? (
                <p className="error" role="alert">
                  {error}
                </p>
              ) : null}
              <button type="submit" className="send login-submit" disabled={sending || !accessFieldsFilled(fields)}>
                Submit
              </button>
            </form>
          )}
        </div>
      </div>
      <SiteFooter />
    </div>
  );
}
