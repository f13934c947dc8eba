// The early-access request: the form's rules and its one call, POST /v1/early-access.
export type SendFetch = (url: string, init: RequestInit) => Promise<Response>;

export interface AccessFields {
  name: string;
  email: string;
  industry: string;
}

export const ACCESS_TEXTS = Object.freeze({
  consentMissing: 'Please agree to the Privacy Policy so we can email you.',
  sendFailed: 'Could not send that. Please try again.',
});

export function accessFieldsFilled(fields: AccessFields): boolean {
  return fields.name.trim() !== '' && fields.email.trim() !== '' && fields.industry.trim() !== '';
}

/** True when the service took the request; any refusal or network failure is false. */
export async function sendAccessRequest(base: string, fetchImpl: SendFetch, fields: AccessFields): Promise<boolean> {
  try {
    const response = await fetchImpl(`${base}/v1/early-access`, {
      method: 'POST',
      headers: { 'content-type': 'application/json' },
      body: JSON.stringify({
        name: fields.name.trim(),
        email: fields.email.trim(),
        industry: fields.industry.trim(),
        consent: true,
      }),
    });
    return response.ok;
  } catch {
    return false;
  }
}
