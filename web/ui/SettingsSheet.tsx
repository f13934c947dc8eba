// The settings sheet's pages and the preference rows that live only here. Cards that features
// own are drawn at their places from `cards`; rows that open another screen appear
// once their `links` handler is given, and close the sheet before they run it.
import { useEffect, useState, type ReactNode } from 'react';
import { SUPPORT_EMAIL } from '../chat/report_mail';
import {
  LANGUAGE_CHOICES,
  applyLanguageSetting,
  languageLabelKey,
  readLanguageSetting,
  storeLanguageSetting,
  translate,
  type LanguageChoice,
} from '../i18n/index';
import { helpLink } from '../shell/help_link';
import { buildId, shownBuild } from '../shell/build_info';
import {
  NATURAL_WRITING_LEVELS,
  PERSONAS,
  liveDecryptPreference,
  naturalWritingPreference,
  openHistoryPreference,
  personaPreference,
  startModePreference,
  type NaturalWriting,
  type Persona,
} from '../store/preferences';
import { SETTINGS_SYNCED_EVENT, type SettingReporter } from '../store/setting_changes';
import { APPEARANCES, applyAppearance, readAppearance, storeAppearance, type Appearance } from './appearance';
import { SettingsShell } from './SettingsShell';
import { VersionCard } from '../widgets/WebVersion';
import { SETTINGS_PAGES, SYNCED_ROW_KEYS, settingsPlace, syncedKeys, type SettingsPageId } from './settings_pages';
import { keepInView } from './keep_in_view';
import {
  drawCards,
  type SettingsCard,
  type SettingsCardContext,
  type SettingsCardPlace,
} from './settings_contribution';

export { SETTINGS_SYNCED_EVENT };

/** Rows that leave the sheet for another screen. */
export interface SettingsLinks {
  privacyReport?: () => void;
  howPrivacy?: () => void;
  replayWelcome?: () => void;
  contactSupport?: () => void;
}

export interface SettingsSheetProps {
  page: string | undefined;
  onClose: () => void;
  /** The features' cards, drawn at their pages' places. */
  cards?: readonly SettingsCard[];
  links?: SettingsLinks;
  storage: Storage;
  /** Where a changed preference is reported for device sync. */
  changes?: SettingReporter | null;
  returnFocus?: () => HTMLElement | null;
}

function Segments<T extends string>({
  label,
  options,
  chosen,
  labelOf,
  onChoose,
  className = 'seg',
}: {
  label: string;
  options: readonly T[];
  chosen: T;
  labelOf: (option: T) => string;
  onChoose: (option: T) => void;
  className?: string;
}) {
  return (
    <div className={className} role="group" aria-label={label}>
      {options.map((option) => (
        <button
          key={option}
          type="button"
          className={`seg-item${option === chosen ? ' on' : ''}`}
          aria-pressed={option === chosen}
          onClick={() => onChoose(option)}
        >
          {labelOf(option)}
        </button>
      ))}
    </div>
  );
}

function SwitchRow({
  id,
  label,
  hint,
  on,
  onChange,
}: {
  id: string;
  label: string;
  hint: string;
  on: boolean;
  onChange: (on: boolean) => void;
}) {
  return (
    <div className="set-row">
      <div>
        <label className="set-label" htmlFor={id}>
          {label}
        </label>
        <p className="set-hint" id={`${id}-hint`}>
          {hint}
        </p>
      </div>
      <input
        id={id}
        type="checkbox"
        role="switch"
        checked={on}
        aria-describedby={`${id}-hint`}
        onChange={(event) => onChange(event.target.checked)}
      />
    </div>
  );
}

export function LinkRow({ label, hint, onOpen }: { label: string; hint?: string; onOpen: () => void }) {
  return (
    <div className="set-row">
      <div>
        <button type="button" className="set-link" onClick={onOpen}>
          {label}
        </button>
        {hint && <p className="set-hint">{hint}</p>}
      </div>
    </div>
  );
}

const NATURAL_KEYS: Record<NaturalWriting, { label: string; hint: string; icon: string }> = {
  natural_off: { label: 'natural.off', hint: 'natural.offHint', icon: '☰' },
  natural_clean: { label: 'natural.clean', hint: 'natural.cleanHint', icon: '✦' },
  natural_plain: { label: 'natural.plain', hint: 'natural.plainHint', icon: '¶' },
};

function readRows(storage: Storage | undefined) {
  return {
    startMode: startModePreference.read(storage),
    openHistory: openHistoryPreference.read(storage),
    persona: personaPreference.read(storage),
    naturalWriting: naturalWritingPreference.read(storage),
  };
}

export function SettingsSheet({
  page,
  onClose,
  cards = [],
  links = {},
  storage,
  changes = null,
  returnFocus,
}: SettingsSheetProps) {
  const [active, setActive] = useState<string | undefined>(() => settingsPlace(page).page);
  // A new page asked for opens it; the page the user chose since stays otherwise. Adjusted while
  // drawing, not in an effect, which could undo a click that lands before it runs.
  const [asked, setAsked] = useState(page);
  if (page !== asked) {
    setAsked(page);
    setActive(settingsPlace(page).page);
  }
  // A place asked for is brought into view once its page is drawn.
  useEffect(() => {
    const element = settingsPlace(asked).element;
    return element ? keepInView(element) : undefined;
  }, [asked]);
  const [rows, setRows] = useState(() => readRows(storage));
  const [liveDecrypt, setLiveDecrypt] = useState(() => liveDecryptPreference.read(storage));
  const [appearance, setAppearance] = useState<Appearance>(() => readAppearance(storage));
  const [language, setLanguage] = useState<LanguageChoice>(() => readLanguageSetting(storage));

  // A synced change of a row's key shows at once; appearance and unmask are not synced.
  useEffect(() => {
    const onSynced = (event: Event) => {
      const keys = syncedKeys((event as CustomEvent).detail);
      if (!keys.some((key) => SYNCED_ROW_KEYS.includes(key))) return;
      setRows(readRows(storage));
      if (keys.includes('language.v1')) setLanguage(readLanguageSetting(storage));
    };
    globalThis.addEventListener(SETTINGS_SYNCED_EVENT, onSynced);
    return () => globalThis.removeEventListener(SETTINGS_SYNCED_EVENT, onSynced);
  }, [storage]);

  const context: SettingsCardContext = { closeSheet: onClose, openPage: setActive };
  const leaving = (action: (() => void) | undefined) =>
    action &&
    (() => {
      onClose();
      action();
    });
  const mount = (page: SettingsPageId, place?: SettingsCardPlace) => drawCards(cards, page, place, context);
  const howPrivacy = leaving(links.howPrivacy);

  const bodies: Record<SettingsPageId, ReactNode> = {
    subscription: mount('subscription', 'account'),
    privacy: (
      <>
        <div className="set-card">
          <SwitchRow
            id="set-start-kloak"
            label={translate('settings.research.start')}
            hint={translate('settings.research.hint')}
            on={rows.startMode === 'kloak'}
            onChange={(on) => {
              const startMode = on ? 'kloak' : 'direct';
              startModePreference.store(storage, startMode, changes);
              setRows((current) => ({ ...current, startMode }));
            }}
          />
        </div>
        {mount('privacy', 'protectedTerms')}
        {links.privacyReport && (
          <div className="set-card">
            <LinkRow
              label={translate('privacyReport.month.settingsRow')}
              hint={translate('privacyReport.month.settingsHint')}
              // The report opens over the sheet, so Escape or Close there comes back here.
              onOpen={links.privacyReport}
            />
          </div>
        )}
        {howPrivacy && (
          <div className="set-card">
            <LinkRow label={translate('settings.howPrivacy')} onOpen={howPrivacy} />
          </div>
        )}
      </>
    ),
    research_mode: (
      <>
        {mount('research_mode', 'deviceSync')}
        {mount('research_mode', 'chatsLinks')}
        <div className="set-card">
          <SwitchRow
            id="set-open-history"
            label={translate('settings.openHistory')}
            hint={translate('settings.openHistory.hint')}
            on={rows.openHistory}
            onChange={(openHistory) => {
              openHistoryPreference.store(storage, openHistory, changes);
              setRows((current) => ({ ...current, openHistory }));
            }}
          />
          <SwitchRow
            id="set-live-decrypt"
            label={translate('privacy.liveDecrypt')}
            hint={translate('privacy.liveDecrypt.hint')}
            on={liveDecrypt}
            onChange={(on) => {
              liveDecryptPreference.store(storage, on, changes);
              setLiveDecrypt(on);
            }}
          />
        </div>
        {mount('research_mode', 'importPanel')}
      </>
    ),
    replies: (
      <>
        <div className="set-card">
          <div className="set-label" id="set-tone-label">
            {translate('settings.tone')}
          </div>
          <Segments<Persona>
            label={translate('settings.tone')}
            options={PERSONAS}
            chosen={rows.persona}
            labelOf={(persona) => translate(`persona.${persona}`)}
            onChoose={(persona) => {
              personaPreference.store(storage, persona, changes);
              setRows((current) => ({ ...current, persona }));
            }}
          />
          <p className="set-hint">{translate(`persona.${rows.persona}.hint`)}</p>
        </div>
        <div className="set-card">
          <div className="set-label">{translate('settings.naturalWriting')}</div>
          <div className="or-group" role="group" aria-label={translate('settings.naturalWriting')}>
            {NATURAL_WRITING_LEVELS.map((level) => (
              <button
                key={level}
                type="button"
                className={`or-option${level === rows.naturalWriting ? ' on' : ''}`}
                aria-pressed={level === rows.naturalWriting}
                onClick={() => {
                  naturalWritingPreference.store(storage, level, changes);
                  setRows((current) => ({ ...current, naturalWriting: level }));
                }}
              >
                <span className="icon" aria-hidden="true">
                  {NATURAL_KEYS[level].icon}
                </span>
                <span>
                  <span className="or-option-title">{translate(NATURAL_KEYS[level].label)}</span>
                  <span className="or-option-hint">{translate(NATURAL_KEYS[level].hint)}</span>
                </span>
              </button>
            ))}
          </div>
        </div>
        {mount('replies', 'writingSamples')}
      </>
    ),
    voice: (
      <div className="set-card">
        <div className="set-label">{translate('settings.readAloud')}</div>
        {mount('voice', 'readAloudVoice')}
        <p className="set-hint">{translate('settings.readAloud.hint')}</p>
      </div>
    ),
    general: (
      <>
        <div className="set-card">
          <div className="set-label">{translate('settings.appearance')}</div>
          <Segments<Appearance>
            label={translate('settings.appearance')}
            options={APPEARANCES}
            chosen={appearance}
            labelOf={(value) => translate(`settings.appearance.${value}`)}
            onChoose={(value) => {
              setAppearance(value);
              storeAppearance(value, storage);
              applyAppearance(value);
            }}
          />
          <p className="set-hint">{translate('settings.appearance.hint')}</p>
        </div>
        <div className="set-card">
          <div className="set-label">{translate('settings.language')}</div>
          <Segments<LanguageChoice>
            className="seg tone"
            label={translate('settings.language')}
            options={LANGUAGE_CHOICES}
            chosen={language}
            labelOf={(choice) => translate(languageLabelKey(choice))}
            onChoose={(choice) => {
              const applied = applyLanguageSetting(choice, { development: false, platform: 'mac' });
              storeLanguageSetting(applied, storage, changes);
              setLanguage(applied);
            }}
          />
          <p className="set-hint">{translate('settings.language.hint')}</p>
        </div>
      </>
    ),
    support: (
      <div className="set-card">
        {links.contactSupport && (
          <LinkRow
            label={translate('settings.contact')}
            hint={translate('settings.contact.hint', { email: SUPPORT_EMAIL })}
            onOpen={links.contactSupport}
          />
        )}
        <div className="set-row">
          <a className="set-link" target="_blank" rel="noreferrer" {...helpLink('/help')}>
            {translate('settings.guides')}
          </a>
        </div>
        {howPrivacy && <LinkRow label={translate('settings.howPrivacy')} onOpen={howPrivacy} />}
        {links.replayWelcome && (
          <LinkRow
            label={translate('settings.replay')}
            hint={translate('settings.replayHint')}
            onOpen={leaving(links.replayWelcome) as () => void}
          />
        )}
      </div>
    ),
    about: (
      <>
        {mount('about', 'macSettings')}
        <VersionCard label={translate('settings.version')} build={shownBuild(buildId)} />
        <div className="set-card set-legal" id="web-legal">
          {(
            [
              ['/privacy', 'settings.legal.privacy'],
              ['/terms', 'settings.legal.terms'],
              ['/license', 'settings.legal.license'],
            ] as const
          ).map(([path, key]) => (
            <a key={path} className="set-link" target="_blank" rel="noreferrer" {...helpLink(path)}>
              {translate(key)}
            </a>
          ))}
        </div>
      </>
    ),
    data: mount('data', 'eraseData'),
  };

  return (
    <SettingsShell
      title={translate('settings.title')}
      closeLabel={translate('settings.close')}
      closeA11y={translate('settings.closeA11y')}
      pages={SETTINGS_PAGES.map(({ id, titleKey }) => ({
        id,
        title: translate(titleKey),
        body: (
          <>
            {bodies[id]}
            {mount(id)}
          </>
        ),
      }))}
      active={active}
      onSelect={setActive}
      onClose={onClose}
      returnFocus={returnFocus}
    />
  );
}
