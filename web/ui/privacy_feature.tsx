// Privacy as one feature: My Protected Terms in settings, the open chat's report in the
// conversation menu, and the sheets over the screen — the monthly report, the report explainer
// (which either report opens) and "How privacy works" in replay mode.
import type { ChatTallies, DetectionSetting, PrivacyReportStore } from '../kloak/index';
import { chatReportContribution } from './chat_report_contribution';
import { ChatPrivacyReportSheet } from './ChatPrivacyReportSheet';
import type { Feature } from './feature';
import { MonthlyPrivacyReport } from './MonthlyPrivacyReport';
import { PrivacyReportExplainer } from './PrivacyReportExplainer';
import { ProtectedTermsCard, type ProtectedTermsCardProps } from './ProtectedTermsCard';
import type { SheetHost } from './sheet_host';
import { TutorialModal } from './TutorialModal';

/** The privacy sheets' names, for the rows and menus that open them. */
export const PRIVACY_SHEETS = {
  month: 'privacy-month',
  explainer: 'privacy-explainer',
  howPrivacy: 'how-privacy',
} as const;

export function privacyFeature(units: {
  report: PrivacyReportStore;
  tallies: ChatTallies;
  detection: DetectionSetting;
  terms: ProtectedTermsCardProps['terms'];
  sheets: SheetHost;
}): Feature {
  const { report, sheets } = units;
  const explain = () => sheets.show(PRIVACY_SHEETS.explainer);
  return {
    name: 'privacy',
    chat: chatReportContribution({
      tallies: units.tallies,
      render: (tally, onClose) => (
        <ChatPrivacyReportSheet
          tally={tally}
          startedDay={report.peek()?.startedDay}
          onExplain={explain}
          onClose={onClose}
        />
      ),
    }),
    settingsCards: [
      {
        name: 'protected-terms',
        page: 'privacy',
        place: 'protectedTerms',
        draw: () => <ProtectedTermsCard terms={units.terms} detection={units.detection} />,
      },
    ],
    sheets: [
      {
        name: PRIVACY_SHEETS.month,
        draw: (onClose) => <MonthlyPrivacyReport source={report} onExplain={explain} onClose={onClose} />,
      },
      { name: PRIVACY_SHEETS.howPrivacy, draw: (onClose) => <TutorialModal replay onDone={onClose} /> },
      { name: PRIVACY_SHEETS.explainer, draw: (onClose) => <PrivacyReportExplainer onClose={onClose} /> },
    ],
  };
}
