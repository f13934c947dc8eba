// The settings sheet's account card: who is signed in, passkeys, signed-in Macs, log off.
import { useEffect, useState } from 'react';
import { translate } from '../i18n/index';
import { SettingsLinkRow } from '../widgets/SettingsLinkRow';
import type { AccountService } from './account_service';
import { PasskeysPanel } from './PasskeysPanel';
import type { WebAuthnEnv } from './passkeys';
import { getAccountEmail } from './session_gate';
import { SignedInMacs } from './SignedInMacs';

export interface AccountCardProps {
  /** Closes the settings sheet and opens `LogOffDialog`. */
  onLogOff: () => void;
  readEmail?: () => Promise<string>;
  service?: AccountService;
  webAuthn?: WebAuthnEnv;
}

export function AccountCard({ onLogOff, readEmail, service, webAuthn }: AccountCardProps) {
  const [email, setEmail] = useState('');
  useEffect(() => {
    let mounted = true;
    void (readEmail ?? getAccountEmail)().then((value) => {
      if (mounted) setEmail(value.trim());
    });
    return () => {
      mounted = false;
    };
  }, [readEmail]);
  return (
    <section className="set-section">
      <h2 className="set-section-title">{translate('account.title')}</h2>
      <div className="set-card account-card" data-testid="settings-account-card">
        {email ? (
          <div className="account-signed-in">
            <div className="set-hint">{translate('account.signedInAs')}</div>
            <div className="set-row-label account-email">{email}</div>
          </div>
        ) : null}
        <PasskeysPanel service={service} webAuthn={webAuthn} />
        <SignedInMacs service={service} />
        <SettingsLinkRow label={translate('web.logOff.confirm')} danger onClick={onLogOff} testId="settings-log-off" />
      </div>
    </section>
  );
}
