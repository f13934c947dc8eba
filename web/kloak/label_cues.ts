// Label, identifier, phone and organisation cues. The cue tables land separately; until
// then each pass finds nothing (and the extension step changes nothing).
import type { Finding } from './types';

export const labelCues = (_text: string): Finding[] => [];
export const phoneCues = (_text: string, _findings: readonly Finding[]): Finding[] => [];
export const extendPhoneExtensions = (_text: string, findings: Finding[]): Finding[] => findings;
export const companyAndPhoneAfterPerson = (_text: string, _findings: readonly Finding[]): Finding[] => [];
export const isIdentifierLabel = (_text: string): boolean => false;
