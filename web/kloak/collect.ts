// Finds personal data in a text: several sources merged by priority, then thinned by the
// exception filters. Every span is a UTF-16 offset range into the text given.
import * as passes from './dictionary_passes';
import {
  exceptionFilters,
  lenderClassFilter,
  publicEntityFilter,
  publicQuestionFilter,
  reducedFilters,
  runFilters,
} from './filters';
import * as cues from './label_cues';
import { type DetectorSpan, contextualFindings } from './name_finder';
import { defaultPatterns, type PatternRule, runPatterns } from './patterns';
import { mergeFindings, reclassifyChecksummed, sortFromEnd } from './policy';
import { type CustomTerm, findProtectedTerms } from './protected_terms';
import { type EntityType, type Finding, isFloorType } from './types';
import type { PlaceholderVault } from './vault';
import type { ViewSettings } from './view_settings';

export interface CollectOptions {
  priorText?: string;
  assistantIngest?: boolean;
  dropTypes?: ReadonlySet<EntityType>;
}

export interface CollectConfig {
  patterns?: readonly PatternRule[];
  customTerms?: readonly CustomTerm[];
  automaticDetection?: boolean;
}

export const fullPipelineLimit = 16_000;

const salutationLine = /^(?:Dear|Geachte|Beste|Sehr geehrte[rs]?|Cher|Chère|Estimad[oa]|Gentile|Prezad[oa])\s/imu;
const formFieldLine = /^(?:Name|Employee|Patient|Applicant|Nom|Prénom|Prenom|Identité|Identite|Concernée?)[ \t]*:/imu;
const personalContext =
  /(?<![\p{L}])(?:my|our)(?:\s+\S+){0,4}?\s+(?:mom|mother|dad|father|wife|husband|son|daughter|kids?|child|children|brother|sister|uncle|aunt|cousin|nephew|niece|grandma|grandfather|grandmother|family|nanny|attorney|lawyer|doctor|patient|client|colleague|coworker|ssn|social|address|house|home|apartment)(?![\p{L}])/iu;

export function isAggressiveText(text: string): boolean {
  return (
    /attached file:|\[file:/i.test(text) ||
    salutationLine.test(text) ||
    formFieldLine.test(text) ||
    text.length >= 400 ||
    personalContext.test(text)
  );
}

// A place the name finder found is dropped only when it is also a public entity.
const publicPlace = (t: string) => passes.isPlace(t) && passes.isPublicEntity(t);

const isStrongSource = (f: Finding) => f.source === 'custom' || f.source === 'vault' || f.source === 'self';

export function keepsInPlainMode(finding: Finding, viewSettings: ViewSettings): boolean {
  if (finding.type !== 'LOCATION' && finding.type !== 'ORGANIZATION' && finding.type !== 'DOB') return true;
  return isStrongSource(finding) || finding.source === 'cue' || viewSettings.extraNonRehydratable.has(finding.type);
}

const strictlyInside = (inner: Finding, outer: Finding) =>
  outer.start <= inner.start && inner.end <= outer.end && outer.end - outer.start > inner.end - inner.start;

function withoutDates(findings: Finding[]): Finding[] {
  return findings.filter((f) => f.type !== 'DATE' || f.source === 'custom');
}

function reducedCollect(text: string, config: Required<CollectConfig>): Finding[] {
  const primary = [...findProtectedTerms(text, config.customTerms), ...cues.labelCues(text)];
  let findings = mergeFindings(primary, runPatterns(text, config.patterns));
  findings = runFilters(text, findings, reducedFilters);
  return sortFromEnd(cues.extendPhoneExtensions(text, withoutDates(findings)));
}

export function collect(
  text: string,
  vault: PlaceholderVault,
  viewSettings: ViewSettings,
  contextualSpans: readonly DetectorSpan[] = [],
  options: CollectOptions = {},
  configIn: CollectConfig = {},
): Finding[] {
  const config: Required<CollectConfig> = {
    patterns: configIn.patterns ?? defaultPatterns,
    customTerms: configIn.customTerms ?? [],
    automaticDetection: configIn.automaticDetection !== false,
  };
  const custom = findProtectedTerms(text, config.customTerms);
  if (!config.automaticDetection) return mergeFindings(custom);
  if (text.length > fullPipelineLimit) return reducedCollect(text, config);

  const aggressive = isAggressiveText(text);
  const keep = (f: Finding) => aggressive || keepsInPlainMode(f, viewSettings);
  const storeOptions = { givenNames: aggressive };

  const patterns = runPatterns(text, config.patterns).filter(keep);
  const storeExact = passes.storeNames(text, vault, storeOptions);
  const labels = cues.labelCues(text);
  const dictionary = passes.dictionaryNamePass(text);
  const personCues = [
    ...(aggressive ? [...passes.salutationNames(text), ...passes.labelledPersonFields(text)] : []),
    ...passes.selfNamingAnswer(text, options.priorText ?? ''),
    ...passes.relationNames(text),
    ...contextualFindings(text, contextualSpans).filter(keep),
  ];
  const nameFieldCues = passes.nameFields(text);
  const selfIntros = passes.selfIntroductions(text);

  const floorPatterns = patterns.filter((f) => isFloorType(f.type));
  const otherPatterns = patterns.filter((f) => !isFloorType(f.type));
  // An inflected mention inside a longer pattern name takes over that whole name.
  const stems = passes.storeStems(text, vault, storeOptions).map((stem) => {
    const outer = otherPatterns.find(
      (p) => (p.type === 'PERSON_NAME' || p.type === 'ORGANIZATION') && strictlyInside(stem, p),
    );
    return outer ? { ...outer, source: 'vault' as const } : stem;
  });

  let findings = mergeFindings(
    [...custom, ...storeExact, ...labels, ...nameFieldCues, ...floorPatterns, ...selfIntros, ...stems],
    [...otherPatterns, ...personCues],
  );

  findings = findings.filter(
    (f) => !(f.type === 'PERSON_NAME' && !isStrongSource(f) && dictionary.some((d) => strictlyInside(f, d))),
  );
  findings = mergeFindings(findings, dictionary);

  const replicate = (list: Finding[]) => {
    const withNames = mergeFindings(list, passes.nameReplication(text, list));
    return mergeFindings(withNames, passes.organizationReplication(text, withNames));
  };
  if (aggressive) findings = replicate(findings);

  findings = mergeFindings(
    runFilters(text, findings, exceptionFilters),
    runFilters(text, [...dictionary], exceptionFilters),
  );

  const after = cues.companyAndPhoneAfterPerson(text, findings);
  if (after.length > 0) {
    // Only names inside an added organisation or phone give way; nothing else is overwritten.
    findings = findings.filter(
      (f) => !(f.type === 'PERSON_NAME' && after.some((a) => a.start <= f.start && f.end <= a.end)),
    );
    findings = mergeFindings(findings, after);
  }

  if (
    !aggressive &&
    findings.every((f) => f.type === 'PERSON_NAME' || f.type === 'ORGANIZATION' || f.type === 'LOCATION')
  ) {
    findings = publicEntityFilter(text, findings);
  }
  findings = findings.filter(
    (f) =>
      !(
        (f.type === 'PERSON_NAME' || f.type === 'ORGANIZATION') &&
        !isStrongSource(f) &&
        cues.isIdentifierLabel(f.original)
      ),
  );
  findings = lenderClassFilter(text, findings);
  findings = withoutDates(findings);
  if (!options.assistantIngest) findings = publicQuestionFilter(text, findings, aggressive, keep, publicPlace);
  if (options.dropTypes) findings = findings.filter((f) => !options.dropTypes!.has(f.type));
  if (aggressive) findings = replicate(findings);

  findings = cues.extendPhoneExtensions(text, findings);
  return sortFromEnd(reclassifyChecksummed(findings));
}
