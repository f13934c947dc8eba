// The beta terms ("/beta-terms").
import './beta';
import { BETA_CONFIG, BETA_TERMS_TEXT, type BetaConfig } from './beta_config';
import { PublicFooter, PublicHeader, SiteLink } from './SiteChrome';

export function BetaTermsPage({ cfg = BETA_CONFIG }: { cfg?: BetaConfig }) {
  const live = cfg.betaTerms.live;
  return (
    <div className="qx-page beta-page">
      <PublicHeader current="beta" />
      <main id="content" className="beta-main">
        {live ? (
          <article className="beta-terms">
            <h1>{BETA_TERMS_TEXT.title}</h1>
            <p className="beta-version">{`Version ${cfg.betaTerms.version}`}</p>
            <p>{BETA_TERMS_TEXT.intro}</p>
            {BETA_TERMS_TEXT.sections.map((section) => (
              <section key={section.heading}>
                <h2>{section.heading}</h2>
                {section.paragraphs.map((text) => (
                  <p key={text}>{text}</p>
                ))}
              </section>
            ))}
          </article>
        ) : (
          <section className="beta-terms">
            <h1>Not available yet</h1>
            <p>This page is not published.</p>
            <p>
              <SiteLink path="/">Back to Orvane</SiteLink>
            </p>
          </section>
        )}
      </main>
      <PublicFooter current="beta" />
    </div>
  );
}

export default BetaTermsPage;
