                          LEASE AGREEMENT

This agreement is made on the ____ day of __________, 19__, between
_______________________________ ("Landlord") and
_______________________________ ("Tenant").

1. Premises. The Landlord leases to the Tenant the premises at
   ______________________________________________________________.

2. Term. The lease begins on ____________ and ends on ____________.

3. Rent. The Tenant pays $________ per month, due on the first day
   of each month.

┌──────────────────────────────┐      ┌──────────────────────────────┐
│ Landlord                     │      │ Tenant                       │
│                              │      │                              │
└──────────────────────────────┘      └──────────────────────────────┘
