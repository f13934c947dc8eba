// The company named right after a person (Ansel Vorlanc from Acme Widgets).
import { found, overlapsAny } from './cue_finding';
import { orgNameWord } from './cue_tables';
import { isPlace } from './public_entities';
import { signatureOrganizations, untilSentenceEnd } from './organization_cues';
import { isGivenName, isSurname } from '../dictionaries';
import type { Finding } from '../types';

const afterPerson =
  /^[ \t,]*(?:from|at|bei|von der|von dem|von den|vom|chez|de chez|bij|van|z|ze|från|fra|hos|på|vid|ved|i)[ \t]+/iu;

const organizationAfterPerson = new RegExp(String.raw`^${orgNameWord}(?:[ \t]+(?:&[ \t]+)?${orgNameWord}){0,3}`, 'u');

export function companyAndPhoneAfterPerson(text: string, findings: readonly Finding[]): Finding[] {
  const out: Finding[] = [];
  const blocked = (s: number, e: number) =>
    findings.some((f) => f.start < e && s < f.end && !(f.type === 'PERSON_NAME' && f.confidence < 0.86)) ||
    overlapsAny(out, s, e);
  const signature = signatureOrganizations(text);
  for (const p of findings) {
    if (p.type !== 'PERSON_NAME') continue;
    const sig = signature.find((o) => o.start > p.end && o.start - p.end < 120);
    if (sig) {
      if (!blocked(sig.start, sig.end)) out.push({ ...sig, confidence: 0.85 });
      continue;
    }
    const lead = afterPerson.exec(text.slice(p.end, p.end + 24));
    if (!lead) continue;
    const at = p.end + lead[0].length;
    const phone = /^\+?[\d(][\d(). -]{6,20}\d(?!\d)/.exec(text.slice(at, at + 30));
    if (phone) {
      if (!blocked(at, at + phone[0].length)) out.push(found(text, at, at + phone[0].length, 'PHONE', 0.88));
      continue;
    }
    const org = organizationAfterPerson.exec(text.slice(at, at + 80));
    if (!org) continue;
    const surface = untilSentenceEnd(org[0]).replace(/[ \t.,]+$/, '');
    const first = surface.split(/\s+/)[0];
    if (isGivenName(first) || isSurname(first) || /^(?:I|We|He|She|They|Mr|Mrs|Ms|Dr)$/.test(first)) continue;
    // Where the person lives is no company: "Karin Berg i Dalarna", "Mette Holm på Fyn".
    if (/^[ \t,]*(?:i|på|vid|ved)[ \t]/iu.test(lead[0]) && isPlace(surface)) continue;
    // So is one word after "i" (in): "hos Karin i Visby"; a company there has its kind (i Berg AB).
    if (/^[ \t,]*i[ \t]/iu.test(lead[0]) && !/\s/u.test(surface)) continue;
    if (!blocked(at, at + surface.length)) out.push(found(text, at, at + surface.length, 'ORGANIZATION', 0.85));
  }
  return out;
}
