// Platform variants of keys and the platform words that fill {device}, {settingsApp}, {lock}
// and {lockShort}.
import { CATALOGS } from './catalogs';
import { baseLanguage } from './locale';

export const PLATFORMS = ['ios', 'android', 'web', 'mac'] as const;
export type Platform = (typeof PLATFORMS)[number];

export function isPlatform(value: unknown): value is Platform {
  return (PLATFORMS as readonly unknown[]).includes(value);
}

// Only the English dictionary decides whether a variant exists, so every language resolves a
// key to the same variant.
export function platformKey(key: string, platform: Platform): string {
  const english = CATALOGS.en;
  const variant = (suffix: string) => {
    const candidate = `${key}.${suffix}`;
    return Object.hasOwn(english, candidate) ? candidate : undefined;
  };
  switch (platform) {
    case 'mac':
      return variant('mac') ?? variant('web') ?? key;
    case 'web':
    case 'android':
      return variant(platform) ?? key;
    default:
      return key;
  }
}

type TermTable = Readonly<Record<string, Partial<Record<Platform, string>>>>;

export const PLATFORM_TERM_NAMES = ['device', 'settingsApp', 'lock', 'lockShort'] as const;
export type PlatformTermName = (typeof PLATFORM_TERM_NAMES)[number];
export type PlatformTermValues = Record<PlatformTermName, string>;

// The desktop's word for the device names the computer, not the vendor's machine.
export const PLATFORM_TERMS: Readonly<Record<PlatformTermName, TermTable>> = {
  device: {
    en: { ios: 'iPhone', android: 'phone', web: 'browser', mac: 'computer' },
    nl: { ios: 'iPhone', android: 'telefoon', web: 'browser', mac: 'computer' },
    de: { ios: 'iPhone', android: 'Handy', web: 'Gerät' },
    fr: { ios: 'iPhone', android: 'téléphone', web: 'appareil' },
    it: { ios: 'iPhone', android: 'telefono', web: 'browser', mac: 'computer' },
    es: { ios: 'iPhone', android: 'teléfono', web: 'navegador', mac: 'ordenador' },
    pt: { ios: 'iPhone', android: 'telemóvel', web: 'navegador', mac: 'computador' },
    sv: { ios: 'iPhone', android: 'telefon', web: 'webbläsare', mac: 'dator' },
    da: { ios: 'iPhone', android: 'telefon', web: 'browser', mac: 'computer' },
    nb: { ios: 'iPhone', android: 'telefon', web: 'nettleser', mac: 'datamaskin' },
    pl: { ios: 'iPhone', android: 'telefon', web: 'urządzenie' },
  },
  settingsApp: {
    en: { ios: 'iPhone Settings', android: 'Settings' },
    nl: { ios: 'iPhone-instellingen', android: 'Instellingen' },
    de: { ios: 'iPhone-Einstellungen', android: 'Einstellungen' },
    fr: { ios: 'Réglages de l’iPhone', android: 'Paramètres' },
    it: { ios: 'Impostazioni di iPhone', android: 'Impostazioni' },
    es: { ios: 'Ajustes del iPhone', android: 'Ajustes' },
    pt: { ios: 'Definições do iPhone', android: 'Definições' },
    sv: { ios: 'iPhone-inställningar', android: 'Inställningar' },
    da: { ios: 'iPhone-indstillinger', android: 'Indstillinger' },
    nb: { ios: 'iPhone-innstillinger', android: 'Innstillinger' },
    pl: { ios: 'Ustawienia iPhone’a', android: 'Ustawienia' },
  },
  lock: {
    en: { ios: 'Face ID, Touch ID, or this iPhone’s passcode', android: 'biometrics or this phone’s PIN' },
    nl: {
      ios: 'Face ID, Touch ID of de toegangscode van deze iPhone',
      android: 'biometrie of de pincode van deze telefoon',
    },
    de: { ios: 'Face ID, Touch ID oder den Code dieses iPhone', android: 'Biometrie oder die PIN dieses Handys' },
    fr: { ios: 'Face ID, Touch ID ou le code de cet iPhone', android: 'la biométrie ou le code PIN de ce téléphone' },
    it: { ios: 'Face ID, Touch ID o il codice di questo iPhone', android: 'la biometria o il PIN di questo telefono' },
    es: { ios: 'Face ID, Touch ID o el código de este iPhone', android: 'la biometría o el PIN de este teléfono' },
    pt: { ios: 'Face ID, Touch ID ou o código deste iPhone', android: 'a biometria ou o PIN deste telemóvel' },
    sv: {
      ios: 'Face ID, Touch ID eller den här iPhonens lösenkod',
      android: 'biometri eller den här telefonens pinkod',
    },
    da: { ios: 'Face ID, Touch ID eller denne iPhones adgangskode', android: 'biometri eller denne telefons pinkode' },
    nb: {
      ios: 'Face ID, Touch ID eller koden til denne iPhonen',
      android: 'biometri eller PIN-koden til denne telefonen',
    },
    pl: { ios: 'Face ID, Touch ID lub kod tego iPhone’a', android: 'biometrię lub PIN tego telefonu' },
  },
  lockShort: {
    en: { ios: 'Face ID', android: 'biometrics' },
    nl: { ios: 'Face ID', android: 'biometrie' },
    de: { ios: 'Face ID', android: 'Biometrie' },
    fr: { ios: 'Face ID', android: 'biométrie' },
    it: { ios: 'Face ID', android: 'biometria' },
    es: { ios: 'Face ID', android: 'biometría' },
    pt: { ios: 'Face ID', android: 'biometria' },
    sv: { ios: 'Face ID', android: 'biometri' },
    da: { ios: 'Face ID', android: 'biometri' },
    nb: { ios: 'Face ID', android: 'biometri' },
    pl: { ios: 'Face ID', android: 'biometria' },
  },
};

function termFor(table: TermTable, language: string, platform: Platform): string {
  const entry = table[baseLanguage(language)] ?? table.en;
  if (!entry) return '';
  const value = platform === 'mac' ? (entry.mac ?? entry.web ?? entry.ios) : (entry[platform] ?? entry.ios);
  return value ?? '';
}

export function platformTerms(platform: Platform, language: string): PlatformTermValues {
  return {
    device: termFor(PLATFORM_TERMS.device, language, platform),
    settingsApp: termFor(PLATFORM_TERMS.settingsApp, language, platform),
    lock: termFor(PLATFORM_TERMS.lock, language, platform),
    lockShort: termFor(PLATFORM_TERMS.lockShort, language, platform),
  };
}
