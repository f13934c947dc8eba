// The passkey panel's texts, one table per base language; "{value}" marks the inserted date.
// The hint names the lock this computer has, not the phone's or the vendor's sensors.
import { getCatalogLocale } from './runtime';

interface PasskeyTextData {
  title: string;
  hint: string;
  add: string;
  adding: string;
  password: string;
  confirm: string;
  cancel: string;
  remove: string;
  added: string;
  lastUsed: string;
  neverUsed: string;
  none: string;
  wrongPassword: string;
  failed: string;
}

export type PasskeyTexts = Readonly<
  Omit<PasskeyTextData, 'added' | 'lastUsed'> & { added: (date: string) => string; lastUsed: (date: string) => string }
>;

const DATA: Readonly<Record<string, PasskeyTextData>> = {
  en: {
    title: 'Passkeys',
    hint: 'Sign in with your device lock instead of your password. Your password and email reset still work.',
    add: 'Add a passkey',
    adding: 'Waiting for your device…',
    password: 'Your Orvane password',
    confirm: 'Continue',
    cancel: 'Cancel',
    remove: 'Remove',
    added: 'Added {value}',
    lastUsed: 'last used {value}',
    neverUsed: 'not used yet',
    none: 'No passkeys yet.',
    wrongPassword: 'Wrong password.',
    failed: 'That passkey could not be checked. Try again.',
  },
  nl: {
    title: 'Passkeys',
    hint: 'Log in met de schermvergrendeling van je apparaat in plaats van je wachtwoord. Je wachtwoord en herstel via e-mail blijven werken.',
    add: 'Passkey toevoegen',
    adding: 'Wachten op je apparaat…',
    password: 'Je Orvane-wachtwoord',
    confirm: 'Doorgaan',
    cancel: 'Annuleren',
    remove: 'Verwijderen',
    added: 'Toegevoegd {value}',
    lastUsed: 'laatst gebruikt {value}',
    neverUsed: 'nog niet gebruikt',
    none: 'Nog geen passkeys.',
    wrongPassword: 'Onjuist wachtwoord.',
    failed: 'Die passkey kon niet worden gecontroleerd. Probeer het opnieuw.',
  },
  de: {
    title: 'Passkeys',
    hint: 'Melde dich mit der Gerätesperre an statt mit deinem Passwort. Dein Passwort und das Zurücksetzen per E-Mail funktionieren weiterhin.',
    add: 'Passkey hinzufügen',
    adding: 'Warten auf dein Gerät…',
    password: 'Dein Orvane-Passwort',
    confirm: 'Weiter',
    cancel: 'Abbrechen',
    remove: 'Entfernen',
    added: 'Hinzugefügt am {value}',
    lastUsed: 'zuletzt verwendet am {value}',
    neverUsed: 'noch nicht verwendet',
    none: 'Noch keine Passkeys.',
    wrongPassword: 'Falsches Passwort.',
    failed: 'Dieser Passkey konnte nicht geprüft werden. Versuche es erneut.',
  },
  fr: {
    title: 'Clés d’accès',
    hint: 'Connectez-vous avec le verrouillage de votre appareil au lieu de votre mot de passe. Votre mot de passe et la réinitialisation par e-mail restent valables.',
    add: 'Ajouter une clé d’accès',
    adding: 'En attente de votre appareil…',
    password: 'Votre mot de passe Orvane',
    confirm: 'Continuer',
    cancel: 'Annuler',
    remove: 'Supprimer',
    added: 'Ajoutée le {value}',
    lastUsed: 'dernière utilisation le {value}',
    neverUsed: 'pas encore utilisée',
    none: 'Aucune clé d’accès pour l’instant.',
    wrongPassword: 'Mot de passe incorrect.',
    failed: 'Cette clé d’accès n’a pas pu être vérifiée. Réessayez.',
  },
  it: {
    title: 'Passkey',
    hint: 'Accedi con il blocco del dispositivo invece della password. La password e il ripristino via email continuano a funzionare.',
    add: 'Aggiungi una passkey',
    adding: 'In attesa del dispositivo…',
    password: 'La tua password Orvane',
    confirm: 'Continua',
    cancel: 'Annulla',
    remove: 'Rimuovi',
    added: 'Aggiunta il {value}',
    lastUsed: 'ultimo uso il {value}',
    neverUsed: 'non ancora usata',
    none: 'Ancora nessuna passkey.',
    wrongPassword: 'Password errata.',
    failed: 'Non è stato possibile verificare la passkey. Riprova.',
  },
  es: {
    title: 'Llaves de acceso',
    hint: 'Inicia sesión con el bloqueo de tu dispositivo en lugar de tu contraseña. Tu contraseña y el restablecimiento por correo siguen funcionando.',
    add: 'Añadir una llave de acceso',
    adding: 'Esperando a tu dispositivo…',
    password: 'Tu contraseña de Orvane',
    confirm: 'Continuar',
    cancel: 'Cancelar',
    remove: 'Quitar',
    added: 'Añadida el {value}',
    lastUsed: 'último uso el {value}',
    neverUsed: 'aún sin usar',
    none: 'Aún no hay llaves de acceso.',
    wrongPassword: 'Contraseña incorrecta.',
    failed: 'No se pudo comprobar esa llave de acceso. Inténtalo de nuevo.',
  },
  pt: {
    title: 'Chaves de acesso',
    hint: 'Inicie sessão com o bloqueio do dispositivo em vez da palavra-passe. A palavra-passe e a recuperação por e-mail continuam a funcionar.',
    add: 'Adicionar uma chave de acesso',
    adding: 'A aguardar o seu dispositivo…',
    password: 'A sua palavra-passe Orvane',
    confirm: 'Continuar',
    cancel: 'Cancelar',
    remove: 'Remover',
    added: 'Adicionada a {value}',
    lastUsed: 'última utilização a {value}',
    neverUsed: 'ainda não utilizada',
    none: 'Ainda não há chaves de acesso.',
    wrongPassword: 'Palavra-passe errada.',
    failed: 'Não foi possível verificar essa chave de acesso. Tente novamente.',
  },
  sv: {
    title: 'Lösennycklar',
    hint: 'Logga in med enhetens lås i stället för ditt lösenord. Ditt lösenord och återställning via e-post fungerar fortfarande.',
    add: 'Lägg till en lösennyckel',
    adding: 'Väntar på din enhet…',
    password: 'Ditt Orvane-lösenord',
    confirm: 'Fortsätt',
    cancel: 'Avbryt',
    remove: 'Ta bort',
    added: 'Tillagd {value}',
    lastUsed: 'senast använd {value}',
    neverUsed: 'inte använd än',
    none: 'Inga lösennycklar än.',
    wrongPassword: 'Fel lösenord.',
    failed: 'Lösennyckeln kunde inte kontrolleras. Försök igen.',
  },
  da: {
    title: 'Adgangsnøgler',
    hint: 'Log ind med enhedens lås i stedet for din adgangskode. Din adgangskode og nulstilling via e-mail virker stadig.',
    add: 'Tilføj en adgangsnøgle',
    adding: 'Venter på din enhed…',
    password: 'Din Orvane-adgangskode',
    confirm: 'Fortsæt',
    cancel: 'Annuller',
    remove: 'Fjern',
    added: 'Tilføjet {value}',
    lastUsed: 'sidst brugt {value}',
    neverUsed: 'ikke brugt endnu',
    none: 'Ingen adgangsnøgler endnu.',
    wrongPassword: 'Forkert adgangskode.',
    failed: 'Adgangsnøglen kunne ikke kontrolleres. Prøv igen.',
  },
  nb: {
    title: 'Tilgangsnøkler',
    hint: 'Logg på med enhetslåsen i stedet for passordet. Passordet og tilbakestilling via e-post virker fortsatt.',
    add: 'Legg til en tilgangsnøkkel',
    adding: 'Venter på enheten…',
    password: 'Orvane-passordet ditt',
    confirm: 'Fortsett',
    cancel: 'Avbryt',
    remove: 'Fjern',
    added: 'Lagt til {value}',
    lastUsed: 'sist brukt {value}',
    neverUsed: 'ikke brukt ennå',
    none: 'Ingen tilgangsnøkler ennå.',
    wrongPassword: 'Feil passord.',
    failed: 'Tilgangsnøkkelen kunne ikke kontrolleres. Prøv igjen.',
  },
  pl: {
    title: 'Klucze dostępu',
    hint: 'Loguj się przez blokadę urządzenia zamiast hasła. Hasło i reset przez e-mail nadal działają.',
    add: 'Dodaj klucz dostępu',
    adding: 'Czekam na urządzenie…',
    password: 'Twoje hasło Orvane',
    confirm: 'Dalej',
    cancel: 'Anuluj',
    remove: 'Usuń',
    added: 'Dodano {value}',
    lastUsed: 'ostatnio użyto {value}',
    neverUsed: 'jeszcze nieużyty',
    none: 'Brak kluczy dostępu.',
    wrongPassword: 'Nieprawidłowe hasło.',
    failed: 'Nie udało się sprawdzić klucza dostępu. Spróbuj ponownie.',
  },
};

function build(data: PasskeyTextData): PasskeyTexts {
  const fill = (template: string) => (date: string) => template.replace('{value}', () => date).trim();
  return Object.freeze({ ...data, added: fill(data.added), lastUsed: fill(data.lastUsed) });
}

export const PASSKEY_TEXTS: Readonly<Record<string, PasskeyTexts>> = Object.freeze(
  Object.fromEntries(Object.entries(DATA).map(([language, data]) => [language, build(data)])),
);

/** The first subtag of the catalogue language, lower-cased, when it has a table; else English. */
export function passkeyTexts(): PasskeyTexts {
  const language = getCatalogLocale().split('-')[0]?.toLowerCase() ?? 'en';
  return PASSKEY_TEXTS[language] ?? (PASSKEY_TEXTS.en as PasskeyTexts);
}
