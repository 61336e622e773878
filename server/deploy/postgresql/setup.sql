-- The content service's role and database. Run once as the database superuser:
--   sudo -u postgres psql -f setup.sql
-- The role has no password: the processes on the database machine sign in as the system user
-- vantorra over the local socket (peer authentication, pg_hba.conf below). Processes on other
-- machines need a password of the operator's choosing, set with \password vantorra, and a
-- hostssl line in pg_hba.conf.
CREATE ROLE vantorra LOGIN;
CREATE DATABASE vantorra_content OWNER vantorra ENCODING 'UTF8' TEMPLATE template0;
REVOKE ALL ON DATABASE vantorra_content FROM PUBLIC;
\connect vantorra_content
-- The service creates and migrates its tables itself, in the public schema it owns.
ALTER SCHEMA public OWNER TO vantorra;
REVOKE ALL ON SCHEMA public FROM PUBLIC;
