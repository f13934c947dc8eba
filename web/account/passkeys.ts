// The account's passkeys: whether the web view can make one, the list, adding and removing.
// The WebAuthn ceremony is the service's; this side only passes its options and answer on.
import { isObject, pathWithId, readJson, type AccountService } from './account_service';

export interface Passkey {
  id: string;
  name: string;
  createdAt: number;
  lastUsedAt: number;
}

/** What of the web view's WebAuthn the panel needs; tests hand in a fake. */
export interface WebAuthnEnv {
  PublicKeyCredential?: unknown;
  credentials?: { create(options: { publicKey: unknown }): Promise<unknown> } | null;
  userAgent?: string;
}

export function pageWebAuthn(): WebAuthnEnv {
  const nav = globalThis.navigator as (Navigator & { credentials?: WebAuthnEnv['credentials'] }) | undefined;
  return {
    PublicKeyCredential: (globalThis as { PublicKeyCredential?: unknown }).PublicKeyCredential,
    credentials: nav?.credentials,
    userAgent: nav?.userAgent ?? '',
  };
}

/** A failure of `registerPasskey`: "cancelled", the empty text (no reason) or a text to show. */
export type RegisterResult = { ok: true; passkey: Passkey } | { ok: false; message: string };

const seconds = (value: unknown) => (typeof value === 'number' && Number.isFinite(value) ? value : 0);

export function readPasskey(value: unknown): Passkey | null {
  if (!isObject(value) || typeof value.id !== 'string') return null;
  return {
    id: value.id,
    name: typeof value.name === 'string' ? value.name : '',
    createdAt: seconds(value.created_at),
    lastUsedAt: seconds(value.last_used_at),
  };
}

const JSON_HEADERS = { accept: 'application/json', 'content-type': 'application/json' };

function jsonHeaders(service: AccountService): Record<string, string> {
  return { ...JSON_HEADERS, ...service.installHeaders() };
}

export function hasWebAuthn(env: WebAuthnEnv): boolean {
  return typeof env.PublicKeyCredential === 'function' && !!env.credentials;
}

export async function passkeysEnabled(service: AccountService, env: WebAuthnEnv): Promise<boolean> {
  if (!hasWebAuthn(env)) return false;
  try {
    const response = await service.fetch(`${service.base}/v1/passkeys/config`, { method: 'GET' });
    if (!response.ok) return false;
    const body = await readJson(response);
    return isObject(body) && body.enabled === true;
  } catch {
    return false;
  }
}

export async function listPasskeys(service: AccountService): Promise<Passkey[] | null> {
  try {
    const response = await service.fetch(`${service.base}/v1/passkeys`, {
      method: 'GET',
      headers: jsonHeaders(service),
    });
    if (!response.ok) return null;
    const body = await readJson(response);
    if (!isObject(body) || !Array.isArray(body.passkeys)) return [];
    return body.passkeys.map(readPasskey).filter((key): key is Passkey => key !== null);
  } catch {
    return null;
  }
}

export async function deletePasskey(service: AccountService, id: string): Promise<boolean> {
  try {
    const response = await service.fetch(`${service.base}${pathWithId('/v1/passkeys', id)}`, {
      method: 'DELETE',
      headers: jsonHeaders(service),
    });
    return response.ok;
  } catch {
    return false;
  }
}

export function passkeyDeviceName(userAgent: string): string {
  if (userAgent.includes('iPhone')) return 'iPhone';
  if (userAgent.includes('iPad')) return 'iPad';
  if (userAgent.includes('Android')) return 'Android';
  if (userAgent.includes('Macintosh') || userAgent.includes('Mac OS X')) return 'Mac';
  if (userAgent.includes('Windows')) return 'Windows';
  if (userAgent.includes('CrOS')) return 'Chromebook';
  if (userAgent.includes('Linux')) return 'Linux';
  return 'Passkey';
}

export function base64UrlToBytes(text: string): Uint8Array {
  const standard = text.replace(/-/g, '+').replace(/_/g, '/');
  const padded = standard + '='.repeat((4 - (standard.length % 4)) % 4);
  const binary = atob(padded);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i += 1) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

export function bytesToBase64Url(data: ArrayBuffer | ArrayBufferView): string {
  const bytes =
    data instanceof ArrayBuffer ? new Uint8Array(data) : new Uint8Array(data.buffer, data.byteOffset, data.byteLength);
  let binary = '';
  for (const byte of bytes) binary += String.fromCharCode(byte);
  return btoa(binary).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
}

const text = (value: unknown) =>
  typeof value === 'string' ? value : value === undefined || value === null ? '' : String(value);

/** The service's `options` as WebAuthn creation options: challenge and ids as bytes. */
export function creationOptions(options: unknown): Record<string, unknown> {
  const source = isObject(options) ? options : {};
  const user = isObject(source.user) ? source.user : {};
  const exclude = Array.isArray(source.excludeCredentials) ? source.excludeCredentials : [];
  const name = text(user.name);
  return {
    ...source,
    challenge: base64UrlToBytes(typeof source.challenge === 'string' ? source.challenge : ''),
    user: {
      id: base64UrlToBytes(text(user.id)),
      name,
      displayName: user.displayName === undefined || user.displayName === null ? name : text(user.displayName),
    },
    excludeCredentials: exclude
      .filter((entry): entry is Record<string, unknown> => isObject(entry) && typeof entry.id === 'string')
      .map((entry) => ({
        type: 'public-key',
        id: base64UrlToBytes(entry.id as string),
        ...(Array.isArray(entry.transports) ? { transports: entry.transports } : {}),
      })),
  };
}

type Bytes = ArrayBuffer | ArrayBufferView;
interface CredentialLike {
  id?: unknown;
  rawId?: Bytes;
  type?: unknown;
  authenticatorAttachment?: unknown;
  response?: {
    clientDataJSON?: Bytes;
    attestationObject?: Bytes;
    getTransports?: () => unknown;
    authenticatorData?: Bytes;
    signature?: Bytes;
    userHandle?: Bytes | null;
  };
}

const b64 = (value: Bytes | undefined | null) => (value ? bytesToBase64Url(value) : '');

export function credentialToJson(credential: unknown): Record<string, unknown> {
  const source = (credential ?? {}) as CredentialLike;
  const reply = source.response ?? {};
  const response: Record<string, unknown> = { clientDataJSON: b64(reply.clientDataJSON) };
  if (reply.attestationObject) {
    response.attestationObject = b64(reply.attestationObject);
    if (typeof reply.getTransports === 'function') {
      const transports = reply.getTransports();
      if (Array.isArray(transports)) response.transports = transports;
    }
  }
  if (reply.authenticatorData) {
    response.authenticatorData = b64(reply.authenticatorData);
    response.signature = b64(reply.signature);
    if (reply.userHandle) response.userHandle = b64(reply.userHandle);
  }
  const json: Record<string, unknown> = {
    id: source.id,
    rawId: b64(source.rawId),
    type: source.type,
    response,
    clientExtensionResults: {},
  };
  if (source.authenticatorAttachment !== undefined && source.authenticatorAttachment !== null) {
    json.authenticatorAttachment = source.authenticatorAttachment;
  }
  return json;
}

async function refusal(response: Response, failed: string): Promise<string> {
  const body = await readJson(response);
  return isObject(body) && typeof body.detail === 'string' ? body.detail : failed;
}

export interface RegisterTexts {
  wrongPassword: string;
  failed: string;
}

export async function registerPasskey(
  service: AccountService,
  env: WebAuthnEnv,
  password: string,
  texts: RegisterTexts,
): Promise<RegisterResult> {
  const fail = (message: string): RegisterResult => ({ ok: false, message });
  try {
    const optionsResponse = await service.fetch(`${service.base}/v1/passkeys/register/options`, {
      method: 'POST',
      headers: jsonHeaders(service),
      body: JSON.stringify({ password }),
    });
    if (!optionsResponse.ok) {
      return fail(optionsResponse.status === 401 ? texts.wrongPassword : await refusal(optionsResponse, texts.failed));
    }
    const answer = await readJson(optionsResponse);
    const publicKey = creationOptions(isObject(answer) ? answer.options : undefined);
    let credential: unknown;
    try {
      credential = await env.credentials?.create({ publicKey });
    } catch (err) {
      const name = (err as { name?: unknown } | null)?.name;
      return fail(name === 'NotAllowedError' || name === 'AbortError' ? 'cancelled' : texts.failed);
    }
    if (!credential) return fail('cancelled');
    const registered = await service.fetch(`${service.base}/v1/passkeys/register`, {
      method: 'POST',
      headers: jsonHeaders(service),
      body: JSON.stringify({ credential: credentialToJson(credential), name: passkeyDeviceName(env.userAgent ?? '') }),
    });
    if (!registered.ok) return fail(await refusal(registered, texts.failed));
    const body = await readJson(registered);
    const made = isObject(body) && isObject(body.passkey) ? body.passkey : {};
    return {
      ok: true,
      passkey: { id: text(made.id), name: text(made.name), createdAt: seconds(made.created_at), lastUsedAt: 0 },
    };
  } catch {
    return fail(texts.failed);
  }
}
